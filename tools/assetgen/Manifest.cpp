/*
 * Turns manifest XML into lists of images, with their draw steps, and of file copies, giving up at
 * the first fault. ReadManifest loads the text and ParseManifest walks the root's children,
 * handing each to ReadImage or ReadCopy; ReadImage calls ReadStep for its own children. These
 * three readers wrap their element in an Attributes object, and all share the caller's error
 * string: empty means no fault so far, so it has to be empty when parsing starts. A reader may
 * therefore go on past a fault and test Failed() later, because the values read after it are never
 * reported as good.
 */
#include "tools/assetgen/Manifest.h"

#include <tinyxml.h>

#include <charconv>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <set>
#include <sstream>

namespace assetgen {

namespace {

// Gives -1 for a character that is no hex digit, which ParseColour tests before it uses the value.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Changes ASCII letters only, whatever the locale; other bytes, such as those of UTF-8 names, stay
// as they are.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

// The size test comes first because the subtraction would wrap round when the text is shorter than
// the ending.
bool EndsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// Reads one element's attributes; the first fault is kept with its line.
class Attributes {
public:
    // Keeps references only, so the element, file name and error string must outlive this object.
    Attributes(const TiXmlElement& e, const std::string& file, std::string& error)
        : m_e(e), m_file(file), m_error(error) {}

    // True as well when an earlier element left a fault, since the string is shared and not this
    // object's own.
    bool Failed() const { return !m_error.empty(); }
    int Line() const { return m_e.Row(); }

    // Every attribute must be one of the names.
    void Allow(std::initializer_list<const char*> names) {
        // Duplicates in the list do no harm. With several unknown attributes, the one the element
        // lists first is reported.
        std::set<std::string> allowed(names.begin(), names.end());
        for (const TiXmlAttribute* a = m_e.FirstAttribute(); a; a = a->Next())
            if (!allowed.count(a->Name())) Fail(std::string("unknown attribute \"") + a->Name() + "\"");
    }
    bool Has(const char* name) const { return m_e.Attribute(name) != nullptr; }
    // A missing attribute gives an empty string, so callers read "empty" as "use the default";
    // those that must know whether it was written ask Has().
    std::string Text(const char* name, bool required) {
        const char* v = m_e.Attribute(name);
        if (!v && required) Fail(std::string("missing attribute \"") + name + "\"");
        return v ? v : "";
    }
    // Returns a value even after a fault, possibly one outside the range, so callers have to check
    // Failed() before relying on it.
    int Int(const char* name, int fallback, bool required, int low, int high) {
        const std::string t = Text(name, required);
        if (t.empty()) return fallback;
        int v = 0;
        // from_chars takes no leading blanks or plus sign and stops at the first character it
        // can't use. Comparing r.ptr with the end refuses leftovers: "12px" parses as 12 but stops
        // at the "p", so it fails.
        const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
        if (r.ec != std::errc() || r.ptr != t.data() + t.size() || v < low || v > high)
            Fail(std::string("\"") + name + "\" must be a whole number from " + std::to_string(low) + " to " +
                 std::to_string(high) + ", not \"" + t + "\"");
        return v;
    }
    float Float(const char* name, float fallback, float low, float high) {
        const std::string t = Text(name, false);
        if (t.empty()) return fallback;
        float v = 0;
        const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
        // from_chars also accepts "inf" and "nan". A NaN compares false with both limits and would
        // slip through the range test, hence isfinite.
        if (r.ec != std::errc() || r.ptr != t.data() + t.size() || !std::isfinite(v) || v < low || v > high) {
            std::ostringstream m;
            m << '"' << name << "\" must be a number from " << low << " to " << high << ", not \"" << t << '"';
            Fail(m.str());
        }
        return v;
    }
    Colour Col(const char* name, bool required, Colour fallback = {}) {
        const std::string t = Text(name, required);
        if (t.empty()) return fallback;
        Colour c;
        if (!ParseColour(t, c)) Fail(std::string("\"") + name + "\" must be #RRGGBB or #RRGGBBAA, not \"" + t + "\"");
        return c;
    }
    bool Bool(const char* name) {
        const std::string t = Text(name, false);
        if (t.empty() || t == "false") return false;
        if (t != "true") Fail(std::string("\"") + name + "\" must be true or false, not \"" + t + "\"");
        return t == "true";
    }
    // x, y, w, h; the whole picture when none is given and they are optional.
    Box Area(bool required, uint32_t width, uint32_t height) {
        // One of the four attributes is enough to make all four required, so a half-written box is
        // a fault and not a guess.
        const bool any = Has("x") || Has("y") || Has("w") || Has("h");
        if (!required && !any) return {0, 0, int(width), int(height)};
        const int limit = int(kMaxPictureSide);
        // The corner may be negative, letting a box start outside the picture, but its sides are
        // at least 1. A braced list is evaluated left to right, so x is the first one reported
        // missing.
        return {Int("x", 0, true, -limit, limit), Int("y", 0, true, -limit, limit), Int("w", 0, true, 1, limit),
                Int("h", 0, true, 1, limit)};
    }
    // The "outline" attribute does two jobs: its presence turns the outline on and its value is
    // the colour.
    Outline Outlined() {
        Outline o;
        o.on = Has("outline");
        o.colour = Col("outline", false);
        o.width = Float("outline_width", kDefaultOutlineWidth, 0, kMaxEffectWidth);
        if (!o.on && Has("outline_width")) Fail("\"outline_width\" without \"outline\"");
        return o;
    }
    void Fail(const std::string& reason) {
        // Later faults are dropped because they may only follow from the first one.
        if (m_error.empty()) m_error = m_file + ":" + std::to_string(m_e.Row()) + ": " + reason;
    }

private:
    const TiXmlElement& m_e;
    const std::string& m_file;
    std::string& m_error;
};

// Fills the fields its kind of element uses and leaves the others at DrawStep's defaults. It reads
// on after a fault; the false at the end makes ReadImage drop the step.
bool ReadStep(const TiXmlElement& e, const ImageAsset& image, const std::string& file, DrawStep& step,
              std::string& error) {
    Attributes a(e, file, error);
    const std::string name = e.Value();
    step.line = a.Line();
    if (name == "fill") {
        a.Allow({"color"});
        step.kind = DrawStep::Kind::Fill;
        step.colour = a.Col("color", true);
    } else if (name == "gradient") {
        a.Allow({"from", "to", "direction", "x", "y", "w", "h"});
        step.kind = DrawStep::Kind::Gradient;
        step.colour = a.Col("from", true);
        step.to = a.Col("to", true);
        const std::string d = a.Text("direction", false);
        // Vertical needs no branch of its own, as DrawStep starts out with it; the last test just
        // lets it and a missing value pass.
        if (d == "horizontal") step.direction = GradientDirection::Horizontal;
        else if (d == "radial") step.direction = GradientDirection::Radial;
        else if (!d.empty() && d != "vertical") a.Fail("\"direction\" must be vertical, horizontal or radial, not \"" + d + "\"");
        step.box = a.Area(false, image.width, image.height);
    } else if (name == "rect" || name == "ellipse") {
        if (name == "rect") a.Allow({"x", "y", "w", "h", "color", "radius", "outline", "outline_width"});
        else a.Allow({"x", "y", "w", "h", "color", "outline", "outline_width"});
        step.kind = name == "rect" ? DrawStep::Kind::Rect : DrawStep::Kind::Ellipse;
        step.box = a.Area(true, image.width, image.height);
        step.colour = a.Col("color", true);
        step.radius = a.Float("radius", 0, 0, float(kMaxPictureSide));
        step.outline = a.Outlined();
    } else if (name == "clip") {
        a.Allow({"src", "x", "y", "w", "h", "fit", "flip", "rotate", "opacity", "tint", "tint_amount", "grey",
                 "outline", "outline_width", "shadow", "shadow_color"});
        step.kind = DrawStep::Kind::Clip;
        step.src = a.Text("src", true);
        // rfind with position 0 can match only at the start, so this is a prefix test. An empty
        // src is skipped here so that a missing attribute keeps its own message.
        if (!step.src.empty() && step.src.rfind("openclipart:", 0) != 0)
            a.Fail("clip art comes from \"openclipart:\", not \"" + step.src + "\"");
        step.box = a.Area(true, image.width, image.height);
        ClipStyle& c = step.clip;
        const std::string fit = a.Text("fit", false);
        if (fit == "cover") c.fit = Fit::Cover;
        else if (fit == "stretch") c.fit = Fit::Stretch;
        else if (!fit.empty() && fit != "contain") a.Fail("\"fit\" must be contain, cover or stretch, not \"" + fit + "\"");
        const std::string flip = a.Text("flip", false);
        // One value is compared with both letters, so a manifest can flip a clip one way or the
        // other, not both.
        c.flipH = flip == "h";
        c.flipV = flip == "v";
        if (!flip.empty() && !c.flipH && !c.flipV) a.Fail("\"flip\" must be h or v, not \"" + flip + "\"");
        c.rotateDegrees = a.Float("rotate", 0, -360, 360);
        c.opacity = a.Float("opacity", 1, 0, 1);
        c.tint = a.Has("tint");
        c.tintColour = a.Col("tint", false);
        c.tintAmount = a.Float("tint_amount", 0.5f, 0, 1);
        c.grey = a.Bool("grey");
        c.outline = a.Outlined();
        c.shadow = a.Int("shadow", 0, false, 0, int(kMaxEffectWidth));
        // The style's own shadow colour is passed as the fallback; without it a missing attribute
        // would replace the half-opaque black with a default Colour.
        c.shadowColour = a.Col("shadow_color", false, c.shadowColour);
    } else if (name == "noise") {
        a.Allow({"amount", "seed"});
        step.kind = DrawStep::Kind::Noise;
        // Float() has no "required" argument, so presence is checked here.
        if (!a.Has("amount")) a.Fail("missing attribute \"amount\"");
        step.amount = a.Float("amount", 0, 0, 1);
        // The upper limit is the largest int, so the conversion to unsigned never sees a negative
        // number.
        step.seed = uint32_t(a.Int("seed", 1, false, 0, 0x7FFFFFFF));
    } else {
        a.Fail("unknown element <" + name + "> in <image>");
    }
    return !a.Failed();
}

// Works in three stages: single attributes, then rules between them, then the children. Steps are
// appended in document order.
bool ReadImage(const TiXmlElement& e, const std::string& file, ImageAsset& image, std::string& error) {
    Attributes a(e, file, error);
    a.Allow({"out", "width", "height", "mask", "quality"});
    image.line = a.Line();
    image.out = a.Text("out", true);
    image.width = uint32_t(a.Int("width", 0, true, 1, int(kMaxPictureSide)));
    image.height = uint32_t(a.Int("height", 0, true, 1, int(kMaxPictureSide)));
    image.mask = a.Text("mask", false);
    image.quality = a.Int("quality", 90, false, 1, 100);
    if (a.Failed()) return false;
    // Without a dot rfind gives npos, and substr would throw; min turns that into the text's size
    // and so an empty extension. "ui/Logo.PNG" has its dot at 7 and gives ".png".
    const std::string ext = Lower(image.out.substr(std::min(image.out.size(), image.out.rfind('.'))));
    // The order of this chain matters. By the time the stems are compared, out is known to end in
    // .jpg and mask in .bmp, so cutting four characters from each is valid: "ui/Logo.jpg" and
    // "ui/logo.bmp" both become "ui/logo" and match. Quality is tested with Has() because its
    // value is 90 even when not given.
    if (!IsPlainOutputPath(image.out)) a.Fail("\"out\" must be a relative path of plain names, not \"" + image.out + "\"");
    else if (ext != ".png" && ext != ".jpg" && ext != ".jp2" && ext != ".tga")
        a.Fail("\"out\" must end in .png, .jpg, .jp2 or .tga, not \"" + image.out + "\"");
    else if (!image.mask.empty() && ext != ".jpg") a.Fail("only a .jpg picture has a \"mask\"");
    else if (!image.mask.empty() && (!IsPlainOutputPath(image.mask) || !EndsWith(Lower(image.mask), ".bmp")))
        a.Fail("\"mask\" must be a relative path ending in .bmp, not \"" + image.mask + "\"");
    else if (!image.mask.empty() && Lower(image.mask.substr(0, image.mask.size() - 4)) !=
                                        Lower(image.out.substr(0, image.out.size() - 4)))
        // The engine looks for a JPEG's mask under the picture's own name.
        a.Fail("\"mask\" must be the picture's name with .bmp, not \"" + image.mask + "\"");
    else if (a.Has("quality") && ext != ".jpg") a.Fail("only a .jpg picture has a \"quality\"");
    if (a.Failed()) return false;
    // The size has to be read by now, since a gradient without a box takes the whole picture.
    for (const TiXmlElement* child = e.FirstChildElement(); child; child = child->NextSiblingElement()) {
        DrawStep step;
        if (!ReadStep(*child, image, file, step, error)) return false;
        image.steps.push_back(std::move(step));
    }
    return true;
}

bool ReadCopy(const TiXmlElement& e, const std::string& file, CopyAsset& copy, std::string& error) {
    Attributes a(e, file, error);
    a.Allow({"out", "src"});
    copy.line = a.Line();
    copy.out = a.Text("out", true);
    copy.src = a.Text("src", true);
    if (!a.Failed() && !IsPlainOutputPath(copy.out))
        a.Fail("\"out\" must be a relative path of plain names, not \"" + copy.out + "\"");
    // Looks for child elements only; text or comments inside <copy> are not refused.
    if (!a.Failed() && e.FirstChildElement()) a.Fail("<copy> has no children");
    return !a.Failed();
}

} // namespace

// Leaves colour untouched on failure. "#FF8000" gives the bytes 255, 128, 0, or about 1, 0.5, 0,
// with alpha 1.
bool ParseColour(const std::string& text, Colour& colour) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
    // The fourth entry starts at 255, so the short form without alpha is opaque.
    int bytes[4] = {0, 0, 0, 255};
    // Runs three times for 7 characters and four times for 9, so both digits of a pair are inside
    // the text.
    for (size_t i = 0; i * 2 + 1 < text.size(); ++i) {
        const int hi = HexDigit(text[1 + i * 2]), lo = HexDigit(text[2 + i * 2]);
        if (hi < 0 || lo < 0) return false;
        bytes[i] = hi * 16 + lo;
    }
    colour = {bytes[0] / 255.0f, bytes[1] / 255.0f, bytes[2] / 255.0f, bytes[3] / 255.0f};
    return true;
}

bool IsPlainOutputPath(const std::string& path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos ||
        path.find(':') != std::string::npos)
        return false;
    std::istringstream parts(path);
    for (std::string part; std::getline(parts, part, '/');)
        if (part.empty() || part == "." || part == "..") return false;
    // getline yields no empty last part for "a/b/", so the loop misses a closing slash, though it
    // does catch "a//b".
    return path.back() != '/';
}

// On failure the manifest keeps the entries read before the fault. Images and copies go to
// separate lists, so their order relative to each other is lost.
bool ParseManifest(const std::string& path, const std::string& text, Manifest& manifest, std::string& error) {
    manifest = Manifest{};
    manifest.path = path;
    error.clear(); // the attribute readers keep only the first fault
    TiXmlDocument doc;
    doc.Parse(text.c_str());
    if (doc.Error()) {
        error = path + ":" + std::to_string(doc.ErrorRow()) + ": not well-formed XML (" + doc.ErrorDesc() + ")";
        return false;
    }
    const TiXmlElement* root = doc.RootElement();
    if (!root || std::string(root->Value()) != "assets") {
        error = path + ":" + std::to_string(root ? root->Row() : 1) + ": the root element must be <assets>";
        return false;
    }
    for (const TiXmlElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
        const std::string name = e->Value();
        if (name == "image") {
            ImageAsset image;
            if (!ReadImage(*e, path, image, error)) return false;
            manifest.images.push_back(std::move(image));
        } else if (name == "copy") {
            CopyAsset copy;
            if (!ReadCopy(*e, path, copy, error)) return false;
            manifest.copies.push_back(std::move(copy));
        } else {
            // Built by hand in the form Attributes::Fail uses, as no Attributes object exists at
            // this level.
            error = path + ":" + std::to_string(e->Row()) + ": unknown element <" + name + "> in <assets>";
            return false;
        }
    }
    return true;
}

bool ReadManifest(const std::string& path, Manifest& manifest, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return ParseManifest(path, text.str(), manifest, error);
}

} // namespace assetgen
