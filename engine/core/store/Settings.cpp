// The settings record of "System.prefs" and "DefaultSystemPreferences.xml".
#include "engine/core/EngineManager.h"
#include "engine/core/StringUtil.h"
#include "engine/core/xml/XmlNode.h"

namespace TolvEngine {

namespace {
// A record with another version number is refused as a whole, not converted.
constexpr uint32_t kSettingsVersion = 2;
// Element names in file order; the last is read but never written.
const char16_t* const kSettingNames[EngineManager::kSettingCount] = {u"Fullscreen", u"Widescreen", u"AudioEnabled",
                                                                     u"SoftwareDevice", u"AutoDetectSoftware"};
} // namespace

// All or nothing: the values are gathered in a local array, and settings changes only when the
// whole record was accepted.
bool EngineManager::ReadSettings(const XmlNode* node, std::array<bool, kSettingCount>& settings) {
    if (!node || ParseUInt(node->GetChildText(u"Version"), 0) != kSettingsVersion) return false;
    std::array<bool, kSettingCount> read{};
    // Stops before the last name, which is optional and handled below; this relies on
    // kAutoDetectSoftware being the last index.
    for (int i = 0; i < kAutoDetectSoftware; ++i) {
        const WString text = node->GetChildText(kSettingNames[i]);
        if (text.empty()) return false;
        // Any number but 0 counts as on, though WriteSettings writes only 1 or 0.
        read[i] = ParseUInt(text, 0) != 0;
    }
    const WString autoDetect = node->GetChildText(kSettingNames[kAutoDetectSoftware]);
    read[kAutoDetectSoftware] = !autoDetect.empty() && ParseUInt(autoDetect, 0) != 0;
    settings = read;
    return true;
}

// The caller owns the returned tree. AutoDetectSoftware is left out, so a record written here
// reads back with it off.
XmlNode* EngineManager::WriteSettings(const std::array<bool, kSettingCount>& settings) {
    auto* node = new XmlNode(u"Settings");
    XmlNode::CreateChild(u"Version", node)->SetText(FormatW(u"%d", int(kSettingsVersion)));
    for (int i = 0; i < kAutoDetectSoftware; ++i)
        XmlNode::CreateChild(kSettingNames[i], node)->SetText(settings[i] ? u"1" : u"0");
    return node;
}

} // namespace TolvEngine
