/*
 * Turns font name texts into font requests. A name-size text is split at its first dot into size
 * and face; the face loses its trailing style words, and what is left is the family, matched first
 * against the classic names and otherwise judged by the words in it. The size is settled last,
 * since it depends on the family. Names compare without regard to case, and the functions keep no
 * state between calls.
 */
#include "platform/pm/font_names.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace platform::pm {
namespace {

// The casts matter: tolower is undefined for a negative char, which bytes above 0x7F can be.
bool sameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

// Takes a trailing "Bold"/"Italic" word off `base` when one is there.
bool takeStyleWord(std::string_view& base, std::string_view word, char separator) {
    // At least one character must remain before the separator, so a face that is just "Bold" stays
    // a family name.
    if (base.size() <= word.size() + 1) return false;
    const std::string_view tail = base.substr(base.size() - word.size());
    if (!sameText(tail, word) || base[base.size() - word.size() - 1] != separator) return false;
    base = trimmed(base.substr(0, base.size() - word.size() - 1));
    return true;
}

bool isVio(std::string_view family) {
    return sameText(family, "System VIO");
}

std::optional<FontKind> classicKindOf(std::string_view family) {
    for (std::string_view f : {"Helv", "Helvetica"})
        if (sameText(family, f)) return FontKind::Sans;
    for (std::string_view f : {"Tms Rmn", "Times New Roman", "Times Roman", "Times"})
        if (sameText(family, f)) return FontKind::Serif;
    for (std::string_view f : {"Courier", "Courier New", "System VIO", "System Monospaced"})
        if (sameText(family, f)) return FontKind::Mono;
    return std::nullopt;
}

bool hasWord(std::string_view text, std::string_view word) {
    // Matches anywhere in the text, not just at word boundaries. Adding on the left avoids the
    // unsigned wrap that a subtraction would give for a text shorter than the word.
    for (std::size_t at = 0; at + word.size() <= text.size(); ++at)
        if (sameText(text.substr(at, word.size()), word)) return true;
    return false;
}

// The kind an installed family resembles, for its metrics on the test
// driver and for the substitute when the family is not there after all.
FontKind guessedKindOf(std::string_view family) {
    // Order decides: "DejaVu Sans Mono" is Mono before Sans is looked at, and "Sans Serif" falls
    // through to Sans.
    if (hasWord(family, "Mono") || hasWord(family, "Courier")) return FontKind::Mono;
    if ((hasWord(family, "Serif") && !hasWord(family, "Sans")) || hasWord(family, "Roman") ||
        hasWord(family, "Times"))
        return FontKind::Serif;
    return FontKind::Sans;
}

} // namespace

FontRequest fontFromFace(std::string_view face) {
    FontRequest font;
    face = trimmed(face);
    font.face = std::string(face);
    std::string_view base = face;
    // Repeats until a pass takes nothing, so the words may come in either order: "Tms Rmn Bold
    // Italic" loses Italic in the first pass and Bold in the second.
    for (bool found = true; found;) {
        found = false;
        for (char sep : {' ', '.'}) {
            if (takeStyleWord(base, "Bold", sep)) found = font.bold = true;
            if (takeStyleWord(base, "Italic", sep)) found = font.italic = true;
        }
    }
    font.family = std::string(base);
    if (const auto kind = classicKindOf(base)) {
        font.kind = *kind;
    } else {
        // installedFamily is filled in just for families outside the classic list.
        font.kind = guessedKindOf(base);
        font.installedFamily = font.family;
    }
    return font;
}

int pointSizeForFace(std::string_view face, int namedSize) {
    const FontRequest f = fontFromFace(face);
    // Tested on the family without style words, so "System VIO Bold" is scaled too: 16 gives 9.6,
    // rounded to 10, and 8 gives 5, raised to 6.
    if (!isVio(f.family)) return namedSize;
    return std::max(6, static_cast<int>(std::lround(namedSize * 0.6)));
}

std::optional<FontRequest> fontFromNameSize(std::string_view nameSize) {
    const auto dot = nameSize.find('.');
    // One to three digits are allowed, which also keeps the sum below from overflowing.
    if (dot == 0 || dot == std::string_view::npos || dot > 3) return std::nullopt;
    int size = 0;
    for (char c : nameSize.substr(0, dot)) {
        if (c < '0' || c > '9') return std::nullopt;
        size = size * 10 + (c - '0');
    }
    const std::string_view face = trimmed(nameSize.substr(dot + 1));
    if (size < 1 || face.empty()) return std::nullopt;
    FontRequest font = fontFromFace(face);
    if (font.family.empty()) return std::nullopt;
    font.pointSize = pointSizeForFace(face, size);
    return font;
}

} // namespace platform::pm
