#include "config.h"

namespace app::config {

std::string version = "3.4.1";
bool panelIsCompactView = true;

// The maker's real addresses replace these when they are known.
std::string makerWebsite = "https://www.example.com/skelmir";
// A reserved name that reaches no one until the real mailbox is set here.
std::string feedbackAddress = "feedback@skelmir.example";
std::string appStoreDeveloperPage = "https://apps.example.com/developer/skelmir";
std::string googlePlayDeveloperPage = "https://play.example.com/store/apps/developer?id=Skelmir";
std::string appStoreAppId = "000000000";
std::string androidPackageName = "com.example.skelmir";
std::string legalNotice = "\xC2\xA9 2026 Skelmir. For training only, not for real-world navigation.";

}  // namespace app::config
