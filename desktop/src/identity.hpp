// The application's identity and its one window, as the system and the interface see them.
#pragma once

namespace vodozor::desktop {

inline constexpr const char* kProductName = "Vodozor";
inline constexpr const char* kVersion = "2.0.0";
inline constexpr const char* kAppId = "com.vodozor.desktop";

inline constexpr const char* kWindowLabel = "main";
inline constexpr const char* kWindowTitle = "Vodozor";
inline constexpr int kWindowWidth = 1200;
inline constexpr int kWindowHeight = 800;
inline constexpr int kWindowMinWidth = 800;
inline constexpr int kWindowMinHeight = 600;

// The private scheme serving the embedded interface. Local web storage is keyed by this host:
// changing it would orphan every user's stored data.
inline constexpr const char* kScheme = "app";
inline constexpr const char* kHost = "vodozor";
inline constexpr const char* kOrigin = "app://vodozor";
inline constexpr const char* kStartUrl = "app://vodozor/index.html";

inline constexpr const char* kDefaultPublicSiteBaseUrl = "https://vodozor.app";

}  // namespace vodozor::desktop
