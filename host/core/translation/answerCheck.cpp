/*
 * Checks a translation answer's shape with a streaming SAX handler. ShapeCheck tracks nesting
 * depth, the last top-level key and the last key of the current record, and sets bad_ as soon as a
 * value sits where the form forbids it, which stops the parse. Depth 1 is inside the top object, 2
 * inside the "result" array, 3 inside one record. isExpectedAnswer accepts only a strict parse
 * whose handler ends balanced and satisfied.
 */
#include "answerCheck.h"

#include <nlohmann/json.hpp>
#include <string>

namespace nurvela::translation {
namespace {

using json = nlohmann::json;

// Walks the document as events, keeping only the path it is on: an 8 MiB
// answer is checked without building it in memory.
class ShapeCheck : public nlohmann::json_sax<json> {
public:
    explicit ShapeCheck(AnswerForm form) : form_(form) {}

    // Surah needs at least one record counted inside "result"; VersionList needs an array as a
    // member of the top object.
    bool ok() const { return !bad_ && depth_ == 0 && sawTop_ && (form_ == AnswerForm::Surah ? records_ > 0 : sawArray_); }

    bool null() override { return scalar(false); }
    bool boolean(bool) override { return scalar(false); }
    bool number_integer(number_integer_t) override { return scalar(true); }
    bool number_unsigned(number_unsigned_t) override { return scalar(true); }
    // Floats, null and booleans are not number or text, so an "aya" of 1.5 or null makes the
    // answer bad.
    bool number_float(number_float_t, const string_t&) override { return scalar(false); }
    bool string(string_t&) override { return scalar(true); }
    bool binary(binary_t&) override { return scalar(false); }

    bool start_object(std::size_t) override {
        if (!open(true)) return false;
        if (depth_ == 1) sawTop_ = true;
        // A new record opens: depth_ is already 3 here because open() ran first.
        if (inResult_ && depth_ == 3) sawAya_ = false;
        return true;
    }
    bool end_object() override {
        // Checked before close() lowers depth_, so only record objects end at depth 3.
        if (inResult_ && depth_ == 3) {
            if (!sawAya_) bad_ = true;
            ++records_;
        }
        return close();
    }
    bool start_array(std::size_t) override {
        const bool topMember = depth_ == 1;
        if (topMember && form_ == AnswerForm::VersionList) sawArray_ = true;
        if (topMember && form_ == AnswerForm::Surah && key_ == "result") {
            inResult_ = true;
            records_ = 0;
        }
        return open(false);
    }
    bool end_array() override {
        if (inResult_ && depth_ == 2) inResult_ = false;
        return close();
    }
    bool key(string_t& k) override {
        if (depth_ == 1) key_ = k;
        if (inResult_ && depth_ == 3) recordKey_ = k;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        bad_ = true;
        return false;
    }

private:
    // A value that is not a container.
    bool scalar(bool numberOrText) {
        if (depth_ == 0) bad_ = true;  // the document must be an object
        if (form_ == AnswerForm::Surah && depth_ == 1 && key_ == "result") bad_ = true;
        if (inResult_ && depth_ == 2) bad_ = true;  // a record that is not an object
        if (inResult_ && depth_ == 3 && recordKey_ == "aya") {
            if (numberOrText) sawAya_ = true;
            else bad_ = true;
        }
        return !bad_;
    }
    bool open(bool object) {
        if (depth_ == 0 && !object) bad_ = true;
        if (form_ == AnswerForm::Surah && depth_ == 1 && key_ == "result" && object) bad_ = true;
        if (inResult_ && depth_ == 2 && !object) bad_ = true;
        // An "aya" that is an array or object is refused.
        if (inResult_ && depth_ == 3 && recordKey_ == "aya") bad_ = true;
        // A 33rd nested container is refused; returning false ends the parse.
        if (++depth_ > kMaxAnswerDepth) bad_ = true;
        return !bad_;
    }
    bool close() {
        --depth_;
        // Leaving a container inside a record, or the record itself, clears the record key.
        if (depth_ == 3 || depth_ == 2) recordKey_.clear();
        return true;
    }

    AnswerForm form_;
    int depth_ = 0;
    bool bad_ = false;
    bool sawTop_ = false;
    bool sawArray_ = false;
    bool inResult_ = false;
    bool sawAya_ = false;
    std::size_t records_ = 0;
    std::string key_;        // last member name of the top object
    std::string recordKey_;  // last member name of the current record
};

}  // namespace

bool isExpectedAnswer(std::string_view text, AnswerForm form) {
    ShapeCheck check(form);
    // The final true makes any text after the document a parse error.
    const bool parsed = json::sax_parse(text.begin(), text.end(), &check, json::input_format_t::json, true);
    return parsed && check.ok();
}

}  // namespace nurvela::translation
