#include "snapshot.h"

#include <simdjson.h>

#include <algorithm>
#include <optional>
#include <unordered_set>

namespace nurvela::content {

struct SnapshotParser::Impl {
    simdjson::ondemand::parser parser;
};

namespace {

namespace od = simdjson::ondemand;
using simdjson::error_code;

// Nesting levels allowed in a snapshot, the document object being level 1 and
// a record level 3. The relay's records are flat; the bound keeps the walk
// below from running out of stack on hostile input.
constexpr int kMaxDepth = 32;

[[noreturn]] void fail(const std::string& what) { throw SnapshotError(what); }

void check(error_code e, const char* where) {
    if (e) fail(std::string(where) + ": " + simdjson::error_message(e));
}

std::string_view trimRight(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// JSON number grammar: -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
bool isJsonNumber(std::string_view s, bool& integer) {
    std::size_t i = 0;
    const auto digit = [&](std::size_t k) { return k < s.size() && s[k] >= '0' && s[k] <= '9'; };
    integer = true;
    if (i < s.size() && s[i] == '-') ++i;
    if (!digit(i)) return false;
    if (s[i] == '0') ++i;
    else
        while (digit(i)) ++i;
    if (i < s.size() && s[i] == '.') {
        integer = false;
        ++i;
        if (!digit(i)) return false;
        while (digit(i)) ++i;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        integer = false;
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        if (!digit(i)) return false;
        while (digit(i)) ++i;
    }
    return i == s.size();
}

// The text of a string straight from the body when it holds no escape, so the
// parser's string buffer (fresh memory in a new process) is only written for
// strings that need unescaping. `start` points past the opening quote; stage 1
// has already checked the string's end, its UTF-8 and its control characters.
std::optional<std::string_view> plainText(const char* start) {
    const char* p = start;
    while (*p != '"' && *p != '\\') ++p;
    if (*p == '\\') return std::nullopt;
    return std::string_view(start, static_cast<std::size_t>(p - start));
}

// A member's name, unescaped only when it holds an escape.
std::string_view memberName(simdjson::simdjson_result<od::field>&& field, od::field& f) {
    check(std::move(field).get(f), "member name");
    if (auto plain = plainText(f.key().raw())) return *plain;
    std::string_view key;
    check(f.unescaped_key().get(key), "member name");
    return key;
}

// A string value's text; the caller has checked its type.
std::string_view stringText(od::value& v, const char* where) {
    if (auto plain = plainText(v.raw_json_token().data() + 1)) return *plain;
    std::string_view s;
    check(v.get_string().get(s), where);
    return s;
}

// Integers beyond 64 bits are valid JSON that simdjson does not convert;
// the raw token is judged by the grammar instead.
void validateNumber(od::value& v) {
    od::number n;
    if (!v.get_number().get(n)) return;
    std::string_view raw = trimRight(v.raw_json_token());
    bool integer;
    if (!isJsonNumber(raw, integer)) fail("invalid number " + std::string(raw.substr(0, 40)));
}

// Member names already seen in one object. Snapshots may not repeat a
// member: a second `records` or `id` would otherwise be taken silently.
class MemberNames {
public:
    void clear() {
        few_.clear();
        many_.clear();
    }
    // False when `name` was seen before. Names must outlive the object's walk
    // (they point into the body or the parser's string buffer).
    bool insert(std::string_view name) {
        if (many_.empty()) {
            for (std::string_view n : few_)
                if (n == name) return false;
            if (few_.size() < kFew) {
                few_.push_back(name);
                return true;
            }
            many_.insert(few_.begin(), few_.end());
        }
        return many_.insert(name).second;
    }

private:
    static constexpr std::size_t kFew = 16;  // linear search up to here, then a hash set
    std::vector<std::string_view> few_;
    std::unordered_set<std::string_view> many_;
};

// Walks a value the reader would otherwise skip, so bad JSON anywhere is caught.
// `depth` is the nesting level of `v`.
void validate(od::value v, int depth) {
    od::json_type t{};
    check(v.type().get(t), "value");
    if ((t == od::json_type::object || t == od::json_type::array) && depth > kMaxDepth)
        fail("nesting deeper than " + std::to_string(kMaxDepth) + " levels");
    switch (t) {
        case od::json_type::object: {
            od::object o;
            check(v.get_object().get(o), "object");
            for (auto field : o) {
                od::field f;
                memberName(std::move(field), f);
                validate(f.value(), depth + 1);
            }
            return;
        }
        case od::json_type::array: {
            od::array a;
            check(v.get_array().get(a), "array");
            for (auto el : a) {
                od::value inner;
                check(el.get(inner), "array element");
                validate(inner, depth + 1);
            }
            return;
        }
        case od::json_type::number: validateNumber(v); return;
        case od::json_type::string: stringText(v, "string"); return;
        case od::json_type::boolean: {
            bool b;
            check(v.get_bool().get(b), "boolean");
            return;
        }
        case od::json_type::null: {
            bool isNull = false;
            check(v.is_null().get(isNull), "null");
            if (!isNull) fail("invalid literal");
            return;
        }
    }
}

std::string recordWhere(std::size_t index, const char* member) {
    return "record " + std::to_string(index) + ", member " + member;
}

// Text, or null when allowed; any other type breaks the record rules.
std::optional<std::string_view> textMember(od::value& v, bool nullable, std::size_t index, const char* member) {
    od::json_type t{};
    check(v.type().get(t), member);
    if (t == od::json_type::null && nullable) {
        bool isNull = false;
        check(v.is_null().get(isNull), member);
        if (!isNull) fail(recordWhere(index, member) + ": invalid literal");
        return std::nullopt;
    }
    if (t != od::json_type::string)
        fail(recordWhere(index, member) + (nullable ? ": expected text or null" : ": expected text"));
    return stringText(v, member);
}

std::uint64_t idMember(od::value& v, std::size_t index, const char* member) {
    std::uint64_t id;
    if (v.get_uint64().get(id)) {
        fail(recordWhere(index, member) + ": expected an unsigned 64-bit integer");
    }
    return id;
}

// The sort key when `position` is a non-negative integer without fraction or exponent.
std::optional<std::uint32_t> positionMember(od::value& v, int depth) {
    od::json_type t{};
    check(v.type().get(t), "position");
    if (t != od::json_type::number) {
        validate(v, depth);
        return std::nullopt;
    }
    od::number n;
    if (v.get_number().get(n)) {
        validateNumber(v);
        return std::nullopt;  // an integer beyond 64 bits
    }
    switch (n.get_number_type()) {
        case od::number_type::signed_integer:
            if (n.get_int64() < 0) return std::nullopt;
            return static_cast<std::uint32_t>(n.get_int64());
        case od::number_type::unsigned_integer: return static_cast<std::uint32_t>(n.get_uint64());
        default: return std::nullopt;
    }
}

// Iterates the `records` array of the snapshot object, calling `onRecord`
// with each record object and its index. Other members are validated only.
template <typename Fn>
void forEachRecord(od::parser& parser, std::string_view body, std::size_t capacity, Fn&& onRecord) {
    if (capacity < body.size() + simdjson::SIMDJSON_PADDING) fail("internal: body without padding");
    od::document doc;
    check(parser.iterate(simdjson::padded_string_view(body.data(), body.size(), capacity)).get(doc),
          "document");
    od::object top;
    check(doc.get_object().get(top), "document");
    MemberNames names;
    bool sawRecords = false;
    for (auto field : top) {
        od::field f;
        const std::string_view key = memberName(std::move(field), f);
        if (!names.insert(key)) fail(key == "records" ? "member records repeated" : "a member name repeated");
        od::value& v = f.value();
        if (key != "records") {
            validate(v, 2);
            continue;
        }
        sawRecords = true;
        od::array records;
        check(v.get_array().get(records), "records");
        std::size_t index = 0;
        for (auto el : records) {
            od::object record;
            check(el.get_object().get(record), ("record " + std::to_string(index)).c_str());
            onRecord(record, index);
            ++index;
        }
    }
    if (!sawRecords) fail("missing member records");
    // Only white space may follow the object.
    if (doc.current_location().error() != simdjson::OUT_OF_BOUNDS) fail("unexpected content after the snapshot object");
}

// Records sit at level 3 (document object, records array, record), their
// member values at level 4.
constexpr int kMemberDepth = 4;

std::string repeated(std::size_t index, const char* member) { return recordWhere(index, member) + ": repeated"; }

bool parseU32(std::string_view s, std::uint32_t& out) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    std::uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<std::uint64_t>(c - '0');
        if (v > 0xFFFFFFFFull) return false;
    }
    out = static_cast<std::uint32_t>(v);
    return true;
}

}  // namespace

bool parseVerseKey(std::string_view key, std::uint32_t& surah, std::uint32_t& ayah) {
    const auto colon = key.find(':');
    if (colon == std::string_view::npos) return false;
    std::string_view rest = key.substr(colon + 1);
    const auto next = rest.find(':');
    if (next != std::string_view::npos) rest = rest.substr(0, next);
    return parseU32(key.substr(0, colon), surah) && parseU32(rest, ayah);
}

std::string stripTags(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool inTag = false;
    for (char c : text) {
        if (inTag) {
            if (c == '>') inTag = false;
        } else if (c == '<') {
            inTag = true;
        } else if (c != '>') {
            out += c;
        }
    }
    return out;
}

SnapshotParser::SnapshotParser() : impl_(std::make_unique<Impl>()) {}
SnapshotParser::~SnapshotParser() = default;

std::vector<CoreWord> SnapshotParser::core(std::string_view body, std::size_t capacity) {
    std::vector<CoreWord> words;
    // Sized from the body (a word record takes some 300 bytes): a full
    // snapshot reserves once, a small one does not pay for a full one.
    words.reserve(std::min<std::size_t>(body.size() / 256, 100000));
    MemberNames others;
    forEachRecord(impl_->parser, body, capacity, [&](od::object& record, std::size_t index) {
        bool isWordRecord = false, isWordChar = false;
        std::optional<std::string_view> verseKey, tajweed;
        std::optional<std::uint32_t> position;
        std::uint64_t id = 0;
        unsigned seen = 0;  // one bit per known member
        const auto once = [&](unsigned bit, const char* member) {
            if (seen & bit) fail(repeated(index, member));
            seen |= bit;
        };
        others.clear();
        for (auto field : record) {
            od::field f;
            const std::string_view key = memberName(std::move(field), f);
            od::value& v = f.value();
            if (key == "record_type") {
                once(1u, "record_type");
                isWordRecord = *textMember(v, false, index, "record_type") == "word";
            } else if (key == "id") {
                once(2u, "id");
                id = idMember(v, index, "id");
            } else if (key == "verse_key") {
                once(4u, "verse_key");
                verseKey = textMember(v, true, index, "verse_key");
            } else if (key == "position") {
                once(8u, "position");
                position = positionMember(v, kMemberDepth);
            } else if (key == "char_type_name") {
                once(16u, "char_type_name");
                auto s = textMember(v, true, index, "char_type_name");
                isWordChar = s && *s == "word";
            } else if (key == "text_uthmani_tajweed") {
                once(32u, "text_uthmani_tajweed");
                tajweed = textMember(v, true, index, "text_uthmani_tajweed");
            } else {
                if (!others.insert(key)) fail("record " + std::to_string(index) + ": a member name repeated");
                validate(v, kMemberDepth);
            }
        }
        if (!isWordRecord || !isWordChar || !verseKey || !position) return;
        CoreWord w;
        if (!parseVerseKey(*verseKey, w.surah, w.ayah)) return;
        w.position = *position;
        w.id = id;
        w.ar = stripTags(tajweed ? *tajweed : std::string_view());
        words.push_back(std::move(w));
    });
    return words;
}

GlossTable SnapshotParser::gloss(std::string_view body, std::size_t capacity) {
    GlossTable table;
    table.reserve(std::min<std::size_t>(body.size() / 64, 100000));  // a gloss record takes some 80 bytes
    MemberNames others;
    forEachRecord(impl_->parser, body, capacity, [&](od::object& record, std::size_t index) {
        std::optional<std::uint64_t> wordId;
        std::optional<std::string_view> text;
        others.clear();
        for (auto field : record) {
            od::field f;
            const std::string_view key = memberName(std::move(field), f);
            od::value& v = f.value();
            if (key == "word_id") {
                if (wordId) fail(repeated(index, "word_id"));
                wordId = idMember(v, index, "word_id");
            } else if (key == "text") {
                if (text) fail(repeated(index, "text"));
                text = textMember(v, false, index, "text");
            } else {
                if (!others.insert(key)) fail("record " + std::to_string(index) + ": a member name repeated");
                validate(v, kMemberDepth);
            }
        }
        if (!wordId) fail(recordWhere(index, "word_id") + ": missing");
        if (!text) fail(recordWhere(index, "text") + ": missing");
        table.insert_or_assign(*wordId, std::string(*text));  // the later record wins
    });
    return table;
}

std::vector<CoreWord> parseCoreSnapshot(const std::string& body) { return SnapshotParser().core(body); }

GlossTable parseGlossSnapshot(const std::string& body) { return SnapshotParser().gloss(body); }

}  // namespace nurvela::content
