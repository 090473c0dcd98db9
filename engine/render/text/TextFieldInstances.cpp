// The text fields of movie definitions become text instances: a bitmap text
// when the face (after the font configuration's bitmap alias) names a ".fnt"
// file, else a texture text.
#include "engine/core/StringUtil.h"
#include "engine/render/text/BitmapText.h"
#include "engine/render/text/FontManager.h"
#include "engine/render/text/TextureText.h"
#include "engine/scene/definitions/Definition_Movie.h"

#include <algorithm>

namespace TolvEngine {

namespace {

Instance_Base* CreateTextFieldInstance(const MovieChildRecord& record) {
    const FontManager* fonts = FontManager::GetInstance();
    const WString face = fonts ? fonts->GetBitmapAlias(record.fontFace) : record.fontFace;
    Instance_Text* text = nullptr;
    if (EndsWith(face, u".fnt")) text = new BitmapText();
    else text = new TextureText();
    text->Init(record.instanceName);
    // Box sizes come from the file as signed numbers; a negative one is no box.
    text->SetHeight(uint32_t(std::max(record.boxHeight, 0)));
    text->SetWidth(uint32_t(std::max(record.boxWidth, 0)));
    text->SetFont(face, record.textSize, record.bold != 0, false);
    text->SetLayoutFlags(uint32_t(record.textFlags));
    text->SetText(record.source);
    text->SetColor(record.textColor);
    text->SetRecordIndex(record.index);
    return text;
}

const bool s_installed = [] {
    Definition_Movie::SetTextInstanceFactory(&CreateTextFieldInstance);
    return true;
}();

} // namespace

} // namespace TolvEngine
