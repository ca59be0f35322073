/*
 * Compile-time constants naming the program, its version and maker, its window and tray texts, and
 * its default and minimum window sizes; nothing here has behaviour.
 */
#pragma once
// Who the program is: fixed at build time.
namespace nurvela::identity {

inline constexpr const char* kProductName = "Nurvela 2";
inline constexpr const char* kVersion = "1.5.3";
inline constexpr const char* kMaker = "kestrom";
inline constexpr const char* kDescription = "Overlay Windows de revision du Coran";
inline constexpr const char* kWindowTitle = "Nurvela";
inline constexpr const char* kTrayTooltip = "Nurvela";
inline constexpr const char* kMainWindowLabel = "main";

inline constexpr int kWindowWidth = 620;
inline constexpr int kWindowHeight = 620;
inline constexpr int kMinWidth = 290;
inline constexpr int kMinHeight = 120;

}  // namespace nurvela::identity
