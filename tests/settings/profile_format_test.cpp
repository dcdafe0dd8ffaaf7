/*
 * Checks the text format of profiles in memory, without files: parse turns text into a Document,
 * set and remove change it, and serialize writes it back. The tests hold the format to two
 * promises. Whatever is stored reads back byte for byte, and lines that were not changed keep
 * their wording, even in a file edited by hand.
 */
#include "platform/pm/profile_format.h"

#include <gtest/gtest.h>

#include <string>

namespace prf = platform::profile;

namespace {

// Sets one entry in a document that already has a comment and another section, then writes and
// parses it again, so the lookup sees what the text carried and not what set left in memory. found
// tells a missing key from an empty value, since both return an empty string.
std::string roundTrip(const std::string& app, const std::string& key, const std::string& value,
                      bool* found) {
    prf::Document doc = prf::parse("; kept\n[Other]\nk=v\n");
    prf::set(doc, app, key, value);
    const prf::Document back = prf::parse(prf::serialize(doc));
    const std::string* v = prf::find(back, app, key);
    *found = v != nullptr;
    // The entry that was there before must survive whatever odd name is written next to it.
    EXPECT_NE(prf::find(back, "Other", "k"), nullptr);
    // The value is copied here because v points into back, which ends with this function.
    return v ? *v : std::string();
}

TEST(ProfileFormat, EveryByteStringRoundTrips) {
    const std::string odd[] = {"",
                               " ",
                               "  two  ",
                               "a=b",
                               "line\nbreak",
                               "\r\n",
                               "\\",
                               "\\n",
                               "\"q\"",
                               "\"",
                               "tab\there",
                               "\x01\x7f",
                               "ä UTF-8",
                               "[x]",
                               ";x",
                               "#x",
                               "x ",
                               " x",
                               "\\x41",
                               "end\\",
                               "=",
                               "]",
                               "FontNameSize[0]",
                               "Drive Size",
                               "\xff\xfe"};
    // Each string takes three places in turn, as value, key and section name, since each has its
    // own characters that could be misread: "=" ends a key, "]" ends a section name, and blanks at
    // the ends would be trimmed.
    for (const std::string& s : odd) {
        bool found = false;
        EXPECT_EQ(roundTrip("VeltrixV3", "key", s, &found), s) << "value [" << s << "]";
        EXPECT_TRUE(found);
        EXPECT_EQ(roundTrip("VeltrixV3", s, "v", &found), "v") << "key [" << s << "]";
        EXPECT_TRUE(found) << "key [" << s << "]";
        EXPECT_EQ(roundTrip(s, "key", "v", &found), "v") << "app [" << s << "]";
        EXPECT_TRUE(found) << "app [" << s << "]";
    }
    // Every single byte but NUL (the interface's strings end there).
    std::string all;
    // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would
    // not end.
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    bool found = false;
    EXPECT_EQ(roundTrip("A", "all", all, &found), all);
    EXPECT_EQ(roundTrip("A", all, "x", &found), "x");
    EXPECT_TRUE(found);
}

// Quotes and escapes appear just where reading back needs them. A lone blank is quoted, an empty
// value stays bare, a backslash is doubled and a line break becomes \n, while the semicolon and
// inner blanks stay plain.
TEST(ProfileFormat, StoredFormsStayReadable) {
    prf::Document doc;
    prf::set(doc, "VeltrixV3", "FontNameSize[0]", "8.Helv");
    prf::set(doc, "VeltrixV3", "Drive Size", "0");
    prf::set(doc, "VeltrixV3", "NumberFormat", " ");
    prf::set(doc, "VeltrixV3", "ThousandSeparator", "");
    prf::set(doc, "Alarm", "Text", "C:\\TOOLS; tea\n");
    EXPECT_EQ(prf::serialize(doc), "[VeltrixV3]\n"
                                   "FontNameSize[0]=8.Helv\n"
                                   "Drive Size=0\n"
                                   "NumberFormat=\" \"\n"
                                   "ThousandSeparator=\n"
                                   "\n"
                                   "[Alarm]\n"
                                   "Text=C:\\\\TOOLS; tea\\n\n");
}

TEST(ProfileFormat, HandEditedFileReadsSensibly) {
    const std::string text = "; my settings\r\n"
                             "stray=before any section\r\n"
                             "\r\n"
                             "  [ VeltrixV3 ]   ; trailing words\r\n"
                             "RefreshTime = 2000   \r\n"
                             "FontNameSize[1]=10.Helvetica Bold\r\n"
                             "# a comment\r\n"
                             "not an entry\r\n"
                             "Unknown Key=kept\r\n"
                             "Sep=\"\"\r\n"
                             "Path=C:\\TOOLS\\X\r\n"
                             "RefreshTime=3000\r\n"
                             "[Alarm\r\n"
                             "Text= Tea ; now \r\n"
                             "Empty=\r\n"
                             "Quoted=\"  padded  \"  \r\n";
    // Blanks around section names, keys and values are dropped, and so is text after the closing
    // bracket. A semicolon inside a value belongs to the value. Quotes keep the blanks within
    // them, as in "  padded  ".
    const prf::Document doc = prf::parse(text);
    auto value = [&](const char* app, const char* key) {
        const std::string* v = prf::find(doc, app, key);
        return v ? *v : std::string("<missing>");
    };
    EXPECT_EQ(value("VeltrixV3", "RefreshTime"), "3000") << "the last definition counts";
    EXPECT_EQ(value("VeltrixV3", "FontNameSize[1]"), "10.Helvetica Bold");
    EXPECT_EQ(value("VeltrixV3", "Unknown Key"), "kept");
    EXPECT_EQ(value("VeltrixV3", "Sep"), "");
    EXPECT_EQ(value("VeltrixV3", "Path"), "C:\\TOOLS\\X") << "unknown escapes stay";
    // "[Alarm" has no closing bracket: the lines after it stay in VeltrixV3.
    EXPECT_EQ(value("VeltrixV3", "Text"), "Tea ; now");
    EXPECT_EQ(value("VeltrixV3", "Empty"), "");
    EXPECT_EQ(value("VeltrixV3", "Quoted"), "  padded  ");
    EXPECT_EQ(value("VeltrixV3", "Missing"), "<missing>");
    // An entry before the first section belongs to no application, so it can't be queried, though
    // rewriting keeps its line.
    EXPECT_EQ(value("VeltrixV3", "stray"), "<missing>");
    EXPECT_EQ(prf::applications(doc), std::vector<std::string>{"VeltrixV3"});

    // Rewriting keeps every line that was not changed, as it was.
    prf::Document edited = prf::parse(text);
    // The key is defined twice, as 2000 and 3000. Setting it leaves one line, in the plain form
    // without blanks around the equals sign.
    prf::set(edited, "VeltrixV3", "RefreshTime", "1000");
    prf::set(edited, "VeltrixV3", "New", "n");
    // "[Alarm" was not taken as a section, so this creates a new one at the end, after a blank
    // line.
    prf::set(edited, "Alarm", "Year", "124");
    const std::string out = prf::serialize(edited);
    // The kept lines are compared with a bare \n: the wording stays, but the \r\n ends of the
    // input do not. Path also keeps its single backslashes, where a newly set value would have
    // them doubled.
    for (const char* kept :
         {"; my settings\n", "stray=before any section\n", "  [ VeltrixV3 ]   ; trailing words\n",
          "# a comment\n", "not an entry\n", "Unknown Key=kept\n", "Path=C:\\TOOLS\\X\n"})
        EXPECT_NE(out.find(kept), std::string::npos) << kept;
    EXPECT_EQ(out.find("RefreshTime = 2000"), std::string::npos) << "duplicate dropped";
    EXPECT_NE(out.find("RefreshTime=1000\n"), std::string::npos);
    EXPECT_NE(out.find("\n[Alarm]\nYear=124\n"), std::string::npos);
}

// If the mark were taken as part of the first line, the section header behind it would not be
// recognised and the lookup would fail.
TEST(ProfileFormat, ByteOrderMarkIsSkippedAndKept) {
    const std::string text = "\xEF\xBB\xBF[VeltrixV3]\r\nRefreshTime=2000\r\n";
    prf::Document doc = prf::parse(text);
    ASSERT_NE(prf::find(doc, "VeltrixV3", "RefreshTime"), nullptr);
    prf::set(doc, "VeltrixV3", "RefreshTime", "1000");
    EXPECT_EQ(prf::serialize(doc), "\xEF\xBB\xBF[VeltrixV3]\nRefreshTime=1000\n");
}

TEST(ProfileFormat, RemoveKeysAndApplications) {
    // Section A comes twice and k three times in it, twice in the first part and once in the
    // second. Both removals have to reach past B to the second part.
    prf::Document doc = prf::parse("[A]\nk=1\nk=2\nj=3\n[B]\nk=4\n[A]\nk=5\n");
    prf::remove(doc, "A", "k");
    EXPECT_EQ(prf::find(doc, "A", "k"), nullptr) << "every duplicate goes";
    ASSERT_NE(prf::find(doc, "B", "k"), nullptr);
    prf::removeApplication(doc, "A");
    EXPECT_EQ(prf::find(doc, "A", "j"), nullptr);
    // Both headers of A are gone too, not just their entries.
    EXPECT_EQ(prf::serialize(doc), "[B]\nk=4\n");
    EXPECT_EQ(prf::keys(doc, "B"), std::vector<std::string>{"k"});
}

TEST(ProfileFormat, GarbageNeverThrowsAndRewritesStably) {
    std::string junk;
    // 7919 is odd, so the products run through all 256 byte values, NUL included, before they
    // repeat.
    for (int i = 0; i < 5000; ++i)
        junk += static_cast<char>((i * 7919) % 256);
    const prf::Document doc = prf::parse(junk);
    const std::string once = prf::serialize(doc);
    // The first writing may tidy the junk, but reading and writing that result again must change
    // nothing, or a file would drift with each save.
    EXPECT_EQ(prf::serialize(prf::parse(once)), once);
}

} // namespace
