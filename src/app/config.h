#pragma once
// Fixed display configuration and the app-wide values that start-up sets, plus the maker's addresses.
#include <string>

namespace app::config {

inline constexpr double contentWidth = 480;  // configured portrait area, used turned to landscape
inline constexpr double contentHeight = 750;
inline constexpr int fps = 60;

// App-wide values (set by start-up).
extern std::string version;      // "3.4.1"
extern bool panelIsCompactView;  // true

// The maker's pages and store identifiers: one place, easy to change.
extern std::string makerWebsite;
// Where feedback and questions go: the one address the About and "Help Us Improve" pages give.
extern std::string feedbackAddress;
extern std::string appStoreDeveloperPage;
extern std::string googlePlayDeveloperPage;
extern std::string appStoreAppId;
extern std::string androidPackageName;
extern std::string legalNotice;  // footer of the menu and settings screens

}  // namespace app::config
