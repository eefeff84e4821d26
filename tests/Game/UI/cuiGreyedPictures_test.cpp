// The sample's pictures, as the data build makes them: each greyed button
// is laid out as its button (the same type size, its text whole inside the
// frame) and only dimmed, so a greyed button reads as the button it is; the
// labels' texts stand whole in their frames; the soak slices name their
// damage types.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> argb;  // row 0 the bottom row
    uint32_t At(int x, int y) const { return argb[static_cast<size_t>(y) * width + x]; }
};

// An uncompressed 32-bit TGA, as the label tool writes it; empty when not.
Picture ReadTga(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Picture p;
    if (b.size() < 18 || b[2] != 2 || b[16] != 32) return p;
    const int w = b[12] | b[13] << 8, h = b[14] | b[15] << 8;
    const size_t at = 18u + b[0];
    if (b.size() < at + static_cast<size_t>(w) * h * 4) return p;
    p.width = w;
    p.height = h;
    p.argb.resize(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < p.argb.size(); ++i) {
        const uint8_t* q = &b[at + i * 4];
        p.argb[i] = static_cast<uint32_t>(q[3]) << 24 | q[2] << 16 | q[1] << 8 | q[0];
    }
    if (b[17] & 0x20) {  // stored top row first
        for (int y = 0; y < h / 2; ++y)
            std::swap_ranges(p.argb.begin() + y * w, p.argb.begin() + (y + 1) * w, p.argb.begin() + (h - 1 - y) * w);
    }
    return p;
}

int Brightness(uint32_t c) { return ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF); }

// The columns inside the frame where text was drawn over the back colour,
// and the brightest of its pixels.
struct Ink {
    int first = -1, last = -1, brightest = 0;
};
Ink InkOf(const Picture& p)
{
    Ink ink;
    const uint32_t back = p.At(1, 1);
    for (int x = 1; x < p.width - 1; ++x)
        for (int y = 1; y < p.height - 1; ++y) {
            if (p.At(x, y) == back) continue;
            if (ink.first < 0) ink.first = x;
            ink.last = x;
            ink.brightest = std::max(ink.brightest, Brightness(p.At(x, y)));
        }
    return ink;
}

TEST(GreyedPictures, EachGreyedButtonIsItsButtonDimmed)
{
    const std::string dir = CORVANE_BINARY_DIR "/gamedata/Ui/Materials/";
    if (!std::filesystem::exists(dir + "btnMpCharacterGrey.tga")) GTEST_SKIP() << "the sample's pictures were not made";
    for (const char* name : {"btnMpStart", "btnMpCharacter", "btnBuy", "btnSell"}) {
        SCOPED_TRACE(name);
        const Picture button = ReadTga(dir + name + ".tga");
        const Picture grey = ReadTga(dir + name + "Grey.tga");
        ASSERT_GT(button.width, 2);
        ASSERT_EQ(grey.width, button.width);
        ASSERT_EQ(grey.height, button.height);
        const Ink a = InkOf(button), b = InkOf(grey);
        ASSERT_GE(b.first, 0) << "no text";
        // The text is whole: it keeps clear of the frame on both sides ...
        EXPECT_GT(b.first, 1);
        EXPECT_LT(b.last, grey.width - 2);
        // ... and stands where the button's does, in the same type (a glyph's
        // faintest edge may vanish into one back colour and not the other).
        EXPECT_NEAR(b.first, a.first, 1);
        EXPECT_NEAR(b.last, a.last, 1);
        // A frame as the button's, and text dimmer than the button's.
        EXPECT_NE(grey.At(0, 0), grey.At(1, 1));
        EXPECT_LT(b.brightest, a.brightest);
    }
}

// The labelled pictures data/gen_ui.cmake lists, each as its fields
// name, width, height, kind and text (entries without text left out).
std::vector<std::vector<std::string>> LabelEntries()
{
    std::vector<std::vector<std::string>> entries;
    std::ifstream list(CORVANE_SOURCE_DIR "/data/gen_ui.cmake");
    std::string line;
    while (std::getline(list, line)) {
        const size_t q = line.find('"');
        if (q == std::string::npos || std::count(line.begin(), line.end(), '|') != 4) continue;
        const std::string entry = line.substr(q + 1, line.rfind('"') - q - 1);
        std::vector<std::string> f;
        for (size_t at = 0;;) {
            const size_t bar = entry.find('|', at);
            f.push_back(entry.substr(at, bar == std::string::npos ? std::string::npos : bar - at));
            if (bar == std::string::npos) break;
            at = bar + 1;
        }
        if (f.size() == 5 && !f[4].empty()) entries.push_back(f);
    }
    return entries;
}

// Runs `check` on each label, side and level dots picture the data build
// made in `dir`, under a trace naming it; answers how many there were.
template <class Check>
int ForEachLabelPicture(const std::string& dir, Check check)
{
    int checked = 0;
    for (const std::vector<std::string>& f : LabelEntries()) {
        if (f[3] != "label" && f[3] != "side" && f[3] != "dots") continue;
        SCOPED_TRACE(f[0]);
        const Picture p = ReadTga(dir + f[0] + ".tga");
        EXPECT_GT(p.width, 2);
        if (p.width > 2) check(p);
        ++checked;
    }
    return checked;
}

// Every labelled picture the data build makes (data/gen_ui.cmake lists them
// as name|width|height|kind|text): its text stands whole inside the frame,
// clear of its sides, its line of type centred between the top and the
// bottom frame. A descender cut by the frame leaves ink against one frame
// and a margin above it.
TEST(LabelPictures, EachLabelsTextIsWholeAndCentredInItsFrame)
{
    const std::string dir = CORVANE_BINARY_DIR "/gamedata/Ui/Materials/";
    if (!std::filesystem::exists(dir + "sbRegroupButton.tga")) GTEST_SKIP() << "the sample's pictures were not made";
    const auto entries = LabelEntries();
    ASSERT_FALSE(entries.empty());
    int checked = 0, lines = 0;
    for (const std::vector<std::string>& f : entries) {
        SCOPED_TRACE(f[0] + " \"" + f[4] + "\"");
        const Picture p = ReadTga(dir + f[0] + ".tga");
        ASSERT_GT(p.width, 2);
        const uint32_t back = p.At(1, 1);  // the text is centred clear of the corner
        int top = -1, bottom = -1;  // rows from the top
        for (int y = 1; y < p.height - 1; ++y)
            for (int x = 1; x < p.width - 1; ++x)
                if (p.At(x, p.height - 1 - y) != back) {
                    if (top < 0) top = y;
                    bottom = y;
                }
        ASSERT_GE(top, 0) << "no text";
        // A text with a letter reaching the line's top and one reaching its
        // foot inks the whole line of type: centred, as every label's line is.
        const std::string& t = f[4];
        if (t.find_first_of("gjpqy") != std::string::npos &&
            std::any_of(t.begin(), t.end(), [](char c) { return std::isupper(static_cast<unsigned char>(c)) || std::strchr("bdfhklt", c); })) {
            const int above = top - 1, below = p.height - 2 - bottom;
            EXPECT_LE(std::abs(above - below), 1) << above << " rows above the text, " << below << " below";
            ++lines;
        }
        // Clear of the frame at both sides, so no letter runs into it.
        const Ink ink = InkOf(p);
        EXPECT_GT(ink.first, 1);
        EXPECT_LT(ink.last, p.width - 2);
        ++checked;
    }
    EXPECT_GT(checked, 0);
    EXPECT_GT(lines, 0);
}

// The rows the first letter of a picture's text stands above its baseline
// (the row most of the text's columns end on, descenders being few): for a
// capital, the type's height. The first letter is the columns up to the
// first clear column; a descender it touches does not raise it.
int CapitalRows(const Picture& p)
{
    const uint32_t back = p.At(1, 1);
    std::map<int, int> foot;  // a column's lowest inked row: how many columns end there
    int top = -1;             // the first letter's highest row (row 0 the picture's bottom)
    bool bFirst = true;
    for (int x = 1; x < p.width - 1; ++x) {
        int low = -1, high = -1;
        for (int y = 1; y < p.height - 1; ++y)
            if (p.At(x, y) != back) {
                if (low < 0) low = y;
                high = y;
            }
        if (low < 0) {
            if (top >= 0) bFirst = false;
            continue;
        }
        ++foot[low];
        if (bFirst) top = std::max(top, high);
    }
    if (foot.empty()) return 0;
    const int baseline = std::max_element(foot.begin(), foot.end(), [](const auto& a, const auto& b) {
                             return a.second < b.second;
                         })->first;
    return top - baseline + 1;
}

// Labels of one kind are set in one type, so a pane's column of names reads
// as one: a text too long for its picture was set smaller than its
// neighbours ("Aggravated" beside "Bash" and "Lethal"), and a picture lower
// than its kind's type (the status bar's stance names, 8 rows) was set in a
// type too small to read. Each text's first capital stands as high as most
// others of its type.
TEST(LabelPictures, EveryLabelIsSetInItsKindsType)
{
    const std::string dir = CORVANE_BINARY_DIR "/gamedata/Ui/Materials/";
    if (!std::filesystem::exists(dir + "charHealthLabel.tga")) GTEST_SKIP() << "the sample's pictures were not made";
    // The type each kind is set in, as data/gen_ui.cmake gives it.
    auto typeOf = [](const std::vector<std::string>& f) {
        if (f[3] == "button" || f[3] == "grey") return 15;
        if (f[3] == "sbutton" || f[3] == "plain" || f[3] == "lit") return 12;
        return std::atoi(f[2].c_str()) > 31 ? 20 : 14;
    };
    struct Seen {
        std::string name;
        int rows = 0;
    };
    std::map<int, std::vector<Seen>> byType;
    for (const std::vector<std::string>& f : LabelEntries()) {
        const char first = f[4][0];
        if (!std::isupper(static_cast<unsigned char>(first)) || first == 'J' || first == 'Q') continue;
        const Picture p = ReadTga(dir + f[0] + ".tga");
        ASSERT_GT(p.width, 2) << f[0];
        byType[typeOf(f)].push_back({f[0] + " \"" + f[4] + "\"", CapitalRows(p)});
    }
    ASSERT_FALSE(byType.empty());
    for (auto& [type, seen] : byType) {
        std::vector<int> rows;
        for (const Seen& s : seen) rows.push_back(s.rows);
        std::nth_element(rows.begin(), rows.begin() + rows.size() / 2, rows.end());
        const int usual = rows[rows.size() / 2];
        for (const Seen& s : seen)
            EXPECT_GE(s.rows, usual - 1) << s.name << "'s capital is " << s.rows << " rows high where its " << type
                                         << "-pixel type's are " << usual;
    }
}

// A label or a title is its words alone: around them its picture is clear,
// so laid on a panel, skipping its clear pixels, it shows the panel around
// its words whatever that panel's colour; its inked pixels are whole, so
// that nothing under them shows through. On a plate of its own it showed as
// a dark box on the lighter panes.
TEST(LabelPictures, LabelsAndTitlesStandOnAClearGround)
{
    const std::string dir = CORVANE_BINARY_DIR "/gamedata/Ui/Materials/";
    if (!std::filesystem::exists(dir + "charHealthLabel.tga")) GTEST_SKIP() << "the sample's pictures were not made";
    const int checked = ForEachLabelPicture(dir, [](const Picture& p) {
        int clear = 0, whole = 0, others = 0;
        for (uint32_t c : p.argb) {
            if ((c >> 24) == 0) ++clear;
            else if ((c >> 24) == 0xFF) ++whole;
            else ++others;
        }
        EXPECT_EQ(others, 0) << "pixels neither clear nor whole";
        EXPECT_EQ(p.At(0, 0) >> 24, 0u) << "a corner of its ground is not clear";
        EXPECT_EQ(p.At(p.width - 1, p.height - 1) >> 24, 0u) << "a corner of its ground is not clear";
        EXPECT_GT(clear, static_cast<int>(p.argb.size()) / 2);
        EXPECT_GT(whole, 0) << "no word on it";
    });
    EXPECT_GT(checked, 20);
}

// The discipline pane's level dots lie on either skin's panel: around the
// dots the picture is clear, so the blue panes show no plate of the brown.
TEST(LabelPictures, TheDisciplineLevelsDotsStandOnAClearGround)
{
    const std::string dir = CORVANE_BINARY_DIR "/gamedata/Ui/Materials/";
    if (!std::filesystem::exists(dir + "discLevels0.tga")) GTEST_SKIP() << "the sample's pictures were not made";
    for (int level = 0; level <= 5; ++level) {
        SCOPED_TRACE(level);
        const Picture p = ReadTga(dir + "discLevels" + std::to_string(level) + ".tga");
        ASSERT_GT(p.width, 2);
        EXPECT_EQ(p.At(0, 0) >> 24, 0u);
        EXPECT_EQ(p.At(p.width - 1, p.height - 1) >> 24, 0u);
        EXPECT_EQ(p.At(p.width / 2, 0) >> 24, 0u);
    }
}

// The mean colour of a picture, 0xRRGGBB.
uint32_t MeanOf(const Picture& p)
{
    uint64_t sum[3] = {};
    for (uint32_t c : p.argb)
        for (int i = 0; i < 3; ++i) sum[i] += c >> (16 - 8 * i) & 0xFF;
    const uint64_t n = std::max<uint64_t>(p.argb.size(), 1);
    return static_cast<uint32_t>(sum[0] / n << 16 | sum[1] / n << 8 | sum[2] / n);
}

int Distance(uint32_t a, uint32_t b)
{
    int d = 0;
    for (int s = 0; s < 24; s += 8) d += std::abs(static_cast<int>(a >> s & 0xFF) - static_cast<int>(b >> s & 0xFF));
    return d;
}

// The same labels lie on the brown panes and on the alternate skin's blue
// ones: a label's faintest ink, its letters' edge, is no nearer the one
// skin's panel than the other's. Blended toward the brown, the labels stood
// in a brown rim on the blue panes.
TEST(LabelPictures, LabelsSitAsWellOnEitherSkinsPanes)
{
    const std::string dir = CORVANE_BINARY_DIR "/gamedata/Ui/Materials/";
    if (!std::filesystem::exists(dir + "charHealthLabel.tga")) GTEST_SKIP() << "the sample's pictures were not made";
    const Picture brown = ReadTga(dir + "charPanel.tga"), blue = ReadTga(dir + "charPanelmd.tga");
    ASSERT_GT(brown.width, 0);
    ASSERT_GT(blue.width, 0);
    const uint32_t brownPanel = MeanOf(brown), bluePanel = MeanOf(blue);
    ASSERT_GT(Distance(brownPanel, bluePanel), 40) << "the two skins' panels look alike";
    const int checked = ForEachLabelPicture(dir, [&](const Picture& p) {
        uint32_t faintest = 0;
        int faintness = 1 << 30;
        for (uint32_t c : p.argb)
            if ((c >> 24) && Brightness(c) < faintness) {
                faintness = Brightness(c);
                faintest = c & 0xFFFFFF;
            }
        ASSERT_LT(faintness, 1 << 30) << "no word on it";
        EXPECT_LE(std::abs(Distance(faintest, brownPanel) - Distance(faintest, bluePanel)), 16)
            << "its edge is nearer one skin's panel than the other's";
    });
    EXPECT_GT(checked, 20);
}

// The bars' backs lie on the brown panes and on the alternate skin's blue
// ones alike, the one picture in both skins: a dark of neither skin's hue,
// its three channels alike. A brown back stood out on the blue panes.
TEST(BarPictures, EachBarsBackIsADarkOfNeitherSkinsHue)
{
    const std::string dir = CORVANE_BINARY_DIR "/gamedata/Ui/Materials/";
    if (!std::filesystem::exists(dir + "sbBarBack.tga")) GTEST_SKIP() << "the sample's pictures were not made";
    std::vector<std::string> backs;
    for (const auto& entry : std::filesystem::directory_iterator(CORVANE_SOURCE_DIR "/data/tree/Ui")) {
        if (entry.path().extension() != ".kui") continue;
        std::ifstream in(entry.path());
        std::string line;
        while (std::getline(in, line)) {
            const size_t at = line.find(" bitmap=");
            if (line.rfind("element progressbar ", 0) != 0 || at == std::string::npos) continue;
            const std::string name = line.substr(at + 8, line.find(' ', at + 1) - at - 8);
            if (std::find(backs.begin(), backs.end(), name) == backs.end()) backs.push_back(name);
        }
    }
    ASSERT_GE(backs.size(), 3u);
    for (const std::string& name : backs) {
        SCOPED_TRACE(name);
        const Picture p = ReadTga(dir + name);
        ASSERT_GT(p.width, 0);
        for (uint32_t c : p.argb) {
            const int r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
            EXPECT_LE(std::max({r, g, b}) - std::min({r, g, b}), 6) << std::hex << c;
            EXPECT_LT(Brightness(c), 3 * 0x30) << std::hex << c << " is no dark back";
            if (std::max({r, g, b}) - std::min({r, g, b}) > 6) break;
        }
    }
}

// A label laid over another in its place (a human's pool names over a
// vampire's) is see-through and gives back the panel under it (flags 4 and
// 8): laid again before its words, that panel covers the label under it. On
// a plate of the brown skin's colour it stood in a brown box on the blue
// panes.
TEST(LabelPictures, ALabelOverAnotherInItsPlaceGivesThePanelBackUnderIt)
{
    int checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(CORVANE_SOURCE_DIR "/data/tree/Ui")) {
        if (entry.path().extension() != ".kui") continue;
        std::ifstream in(entry.path());
        std::vector<std::string> places;  // each static's "pos=... size=..." so far
        std::string line;
        while (std::getline(in, line)) {
            // A child's place is its parent's: only the menu's own statics.
            if (line.rfind("element static ", 0) != 0 || line.find(" parent=") != std::string::npos) continue;
            const size_t pos = line.find(" pos="), size = line.find(" size=");
            if (pos == std::string::npos || size == std::string::npos) continue;
            const std::string place = line.substr(pos, line.find(' ', pos + 1) - pos) +
                                      line.substr(size, line.find(' ', size + 1) - size);
            if (std::find(places.begin(), places.end(), place) != places.end()) {
                const size_t at = line.find(" flags=");
                const unsigned long flags = at == std::string::npos ? 0 : std::strtoul(line.c_str() + at + 7, nullptr, 0);
                EXPECT_EQ(flags & 0xCu, 0xCu) << entry.path().filename().string() << ": " << line;
                ++checked;
            }
            places.push_back(place);
        }
    }
    EXPECT_GE(checked, 2);
}

// The character pane's five soak slices each tell what they stand
// against: each slice of the sample's pane has pictures of its own, which
// carry a name (ink on their ground) that differs from every other slice's,
// on a ground that grows brighter with the soak, in both skins.
TEST(SoakSlicePictures, EachSliceOfTheCharacterPaneNamesItsDamageType)
{
    const std::string tree = CORVANE_BINARY_DIR "/gamedata/";
    std::ifstream pane(tree + "Ui/characterPane.kui");
    ASSERT_TRUE(pane.good());
    std::vector<std::string> prefixes;
    std::string line;
    while (std::getline(pane, line)) {
        if (line.rfind("element soakslice ", 0) != 0) continue;
        const size_t at = line.find("sliceprefix=");
        ASSERT_NE(at, std::string::npos) << line;
        prefixes.push_back(line.substr(at + 12, line.find_first_of(" \t\r", at) - at - 12));
    }
    ASSERT_EQ(prefixes.size(), 5u);
    const std::string dir = tree + "Ui/Materials/";
    if (!std::filesystem::exists(dir + prefixes[0] + "0.tga")) GTEST_SKIP() << "the sample's pictures were not made";
    std::vector<std::vector<uint32_t>> firstOfEach;
    for (const std::string& prefix : prefixes) {
        for (const char* skin : {"", "MD"}) {
            int lastGround = -1;
            for (int level = 0; level < 7; ++level) {
                SCOPED_TRACE(prefix + std::to_string(level) + skin);
                const Picture p = ReadTga(dir + prefix + std::to_string(level) + skin + ".tga");
                ASSERT_GT(p.width, 2);
                EXPECT_GE(InkOf(p).first, 0) << "no name on the slice";
                const int ground = Brightness(p.At(0, 0));
                EXPECT_GT(ground, lastGround);
                lastGround = ground;
                if (level == 3 && !*skin) firstOfEach.push_back(p.argb);
            }
        }
    }
    for (size_t a = 0; a < firstOfEach.size(); ++a)
        for (size_t b = a + 1; b < firstOfEach.size(); ++b)
            EXPECT_NE(firstOfEach[a], firstOfEach[b]) << prefixes[a] << " and " << prefixes[b] << " look alike";
}

}  // namespace
