/*
 * Checks the text helpers by what they return: UTF-16 counting, name tests, number and clock
 * formats, indented dumps, link wrapping, small string operations, e-mail checks and URL decoding.
 * Texts are written as UTF-8 bytes, while lengths and positions are expected in UTF-16 units, so a
 * non-ASCII letter before a match tells the two counts apart. The larger groups are tables of
 * inputs and expected results walked by one loop, which prints the failing input. There is no
 * fixture, and each test builds its own values. Self-holding and very deep nodes are taken apart
 * by hand before their test ends.
 */
#include <gtest/gtest.h>

#include <string>

#include "plox/system/util/StringUtil.hpp"
#include "plox/system/util/encoder/XMLCodec.hpp"
#include "runtime/core/Node.hpp"
#include "runtime/io/JSON.hpp"

using plox::StringUtil;
using runtime::Value;

namespace {

TEST(StringUtil, TextsCountInUtf16Units) {
  // The literal is split because a hex escape swallows every hex digit after it: written in one
  // piece, the "b" would be read as part of the escape. The same split appears wherever a letter
  // from a to f follows such bytes. Four bytes, three units.
  EXPECT_EQ(StringUtil::length("a\xC3\xB1"
                               "b"),
            3u);                                          // "ñ" is one unit
  EXPECT_EQ(StringUtil::length("\xF0\x9F\x98\x80"), 2u);  // outside the BMP: two
  // The round trip mixes one-, two- and four-byte characters, so a surrogate pair has to be joined
  // again into one four-byte sequence.
  EXPECT_EQ(StringUtil::fromUtf16(StringUtil::toUtf16("x\xC3\xB1\xF0\x9F\x98\x80")),
            "x\xC3\xB1\xF0\x9F\x98\x80");
  // The bad byte turns into U+FFFD and reading resumes at the next byte, so the "b" after it
  // survives.
  EXPECT_EQ(StringUtil::toUtf16("a\xFF"
                                "b"),
            u"a\uFFFDb");  // invalid byte
  EXPECT_EQ(StringUtil::toLowerCase("PLAY_\xC3\x91"
                                    "ANDU_\xC3\x89T\xC3\x89"),
            "play_\xC3\xB1"
            "andu_\xC3\xA9t\xC3\xA9");
  // U+FF21 sorts after U+1F600 in code units (its surrogates start at 0xD83D), before it in bytes.
  EXPECT_GT(StringUtil::compareCodeUnits("\xEF\xBC\xA1", "\xF0\x9F\x98\x80"), 0);
  // Case counts in this order: "C" is 0x43 and "a" is 0x61. A comparison that ignored case would
  // put "C" last.
  EXPECT_LT(StringUtil::compareCodeUnits("C", "a"), 0);
}

TEST(StringUtil, NameTests) {
  // The prefix is what stands before the separator, "_" unless another is given. Without a
  // separator in the name the whole name comes back, and a name that starts with one has an empty
  // prefix.
  EXPECT_EQ(StringUtil::getPrefix("Screen_Game"), "Screen");
  EXPECT_EQ(StringUtil::getPrefix("play_btn", "_btn"), "play");
  EXPECT_EQ(StringUtil::getPrefix("logo"), "logo");
  EXPECT_EQ(StringUtil::getPrefix("_x"), "");

  struct Case {
    const char* name;
    std::optional<std::string_view> keys;
    bool expected;
  };
  // The keys are a comma-separated list, and one hit is enough. Only the name is lower-cased, so
  // the key "Btn" cannot match "play_btn". An empty item between or after commas is found in any
  // name: "a,,b" matches "zzz", and "q," matches through the nothing after its comma. No list at
  // all matches nothing.
  const Case cases[] = {
      {"Play_Btn", "btn", true},
      {"Play_Btn", "Btn", false},
      {"Play_Btn", "x,btn", true},
      {"anything", "a,,b", true},
      {"zzz", "a,,b", true},
      {"Play_Btn", std::nullopt, false},
      {"Play_Btn", "", false},
      {"backBtn", "btn", true},
      {"logo", "x,y", false},
      {"Music_Boolean", "_boolean", true},
      {"trail,", "q,", true},
      {"\xC3\x91"
       "ame",
       "\xC3\xB1", true},  // lower-cased beyond ASCII
  };
  for (const auto& c : cases)
    EXPECT_EQ(StringUtil::containsKeys(c.name, c.keys), c.expected)
        << c.name << " / " << c.keys.value_or("(none)");

  // Here both sides ignore case, unlike containsKeys, whose keys must already be lower case.
  EXPECT_TRUE(StringUtil::contains("Sound_Effects", "EFFECT"));
  EXPECT_FALSE(StringUtil::contains("Sound", "music"));
  // The extension runs from the last dot and is lower-cased. A name without a dot comes back
  // whole, so the result alone does not tell whether there was an extension.
  EXPECT_EQ(StringUtil::getFileExtension("Level.XML"), "xml");
  EXPECT_EQ(StringUtil::getFileExtension("a.b.png"), "png");
  EXPECT_EQ(StringUtil::getFileExtension("README"), "readme");
}

TEST(StringUtil, Formats) {
  struct Case {
    double n;
    const char* format;
    const char* expected;
  };
  // Amounts are cut to hundredths toward zero, not rounded: 1234.567 gives 1,234.56 and -1.999
  // gives -1.99. Trailing zeros are not written. "time" reads the number as seconds, 1234 = 20 *
  // 60 + 34, and an unknown format name acts like "score". 21474836.47 is 2147483647 hundredths,
  // the largest signed 32-bit count, so the larger rows lie past that edge.
  const Case cases[] = {
      {1234.567, "score", "1,234.56"},
      {1234.567, "time", "20:34"},
      {1234.567, "money", "$1,234.56"},
      {-5, "money", "$-5"},
      {1234.567, "other", "1,234.56"},
      {-1.999, "score", "-1.99"},
      {0.999, "score", "0.99"},
      // Beyond a 32-bit count of hundredths: no wrap.
      {25000000.5, "score", "25,000,000.5"},
      {3e9, "score", "3,000,000,000"},
      {21474836.47, "score", "21,474,836.47"},
      {-30000000.25, "money", "$-30,000,000.25"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(StringUtil::formatText(c.n, c.format), c.expected) << c.n << " " << c.format;
  EXPECT_EQ(StringUtil::formatText(12.345), Value(12.345));     // no format: the number itself
  EXPECT_EQ(StringUtil::formatText(1234.567, ""), "1234.567");  // an empty format is none

  struct Commas {
    double n;
    const char* expected;
  };
  // Unlike formatText, commas rounds to two decimals: 12345.678 becomes 12,345.68. A half goes up,
  // so -0.025, which is -2.5 hundredths, ends at -2 of them and not at -3.
  const Commas commas[] = {
      {1234567, "1,234,567"},   {1000, "1,000"}, {999, "999"},      {-1234.5, "-1,234.5"},
      {12345.678, "12,345.68"}, {0.004, "0"},    {-0.025, "-0.02"}, {100, "100"},
      {123456, "123,456"}};
  for (const auto& c : commas) EXPECT_EQ(StringUtil::commas(c.n), c.expected) << c.n;
  // The second argument is the group size, counted from the right.
  EXPECT_EQ(StringUtil::commas(1234567, 2), "1,23,45,67");

  // The second argument is one less than the width: 5 with 2 gives three characters, and 5 alone
  // gives two. A minus sign takes up a place, so -5 is already wide enough. The two-byte letter
  // counts as one character and still gets its zero.
  EXPECT_EQ(StringUtil::fillZero(5), "05");
  EXPECT_EQ(StringUtil::fillZero(12), "12");
  EXPECT_EQ(StringUtil::fillZero(5, 2), "005");
  EXPECT_EQ(StringUtil::fillZero(-5), "-5");
  EXPECT_EQ(StringUtil::fillZero("\xC3\xB1"), "0\xC3\xB1");

  struct Clock {
    double s;
    bool force;
    const char* expected;
  };
  // The shape grows with the value: bare seconds below a minute, unpadded minutes below an hour,
  // then three padded fields, as 3725 = 3600 + 2 * 60 + 5. The flag forces padded minutes even for
  // 5 seconds. Fractions are dropped, so 65.9 still reads 1:05.
  const Clock clocks[] = {
      {0, false, "00"},          {5, false, "05"},       {65, false, "1:05"},
      {600, false, "10:00"},     {3599, false, "59:59"}, {3600, false, "01:00:00"},
      {3725, false, "01:02:05"}, {5, true, "00:05"},     {65, true, "01:05"},
      {-5, false, "-5"},         {65.9, false, "1:05"}};
  for (const auto& c : clocks)
    EXPECT_EQ(StringUtil::seconds2Minutes(c.s, c.force), c.expected) << c.s;
}

TEST(StringUtil, IndentedDump) {
  // Entries sit one tab deeper than the line that opens the node, and the closing bracket is
  // indented like the entries, not like the opening one.
  EXPECT_EQ(StringUtil::toString(Value::record({{"a", 1}})), "{\n\ta : 1\n\t}");
  EXPECT_EQ(StringUtil::toString(Value()), "{\n\t}");
  EXPECT_EQ(StringUtil::toString(Value("hi")), "\"hi\"");
  EXPECT_EQ(StringUtil::toString(Value(2.5)), "2.5");
  EXPECT_EQ(StringUtil::toString(Value(true)), "true");
  EXPECT_EQ(StringUtil::toString(Value::list({1, "x"})), "[\n\t0 : 1\n\t1 : \"x\"\n\t]");
  EXPECT_EQ(StringUtil::toString(Value::record({{"l", Value::list({true})}})),
            "{\n\tl : [\n\t\t0 : true\n\t\t]\n\t}");
  // The second argument is the starting level. It adds a tab to each line after the first, which
  // is how nested nodes get their indentation.
  EXPECT_EQ(StringUtil::toString(Value::record({{"a", 1}}), 1), "{\n\t\ta : 1\n\t\t}");
  // A list opens with "[" even when empty, and so does a data-tree node that holds only named
  // members; a copy keeps what it copied.
  EXPECT_EQ(StringUtil::toString(Value::list({})), "[\n\t]");
  const Value decoded = plox::XMLCodec::dec("<data><a>1</a></data>");
  EXPECT_EQ(StringUtil::toString(decoded), "[\n\ta : 1\n\t]");
  EXPECT_EQ(StringUtil::toString(Value(decoded.asNode()->copy())), "[\n\ta : 1\n\t]");
  EXPECT_EQ(StringUtil::toString(runtime::JSON::parse("{\"l\": []}")), "{\n\tl : [\n\t\t]\n\t}");
  // A node that holds itself is not walked forever.
  Value loop = Value::node();
  // The node now refers to itself, so the dump has to notice it on the way down and write "..."
  // the second time.
  loop.set("self", loop);
  EXPECT_EQ(StringUtil::toString(loop), "{\n\tself : {\n\t\t...\n\t\t}\n\t}");
  loop.remove("self");  // break the cycle so the node is freed
}

TEST(StringUtil, DumpOfNodesSharedManyTimesOverIsBounded) {
  // Forty levels that each list the one below twice: 2^40 entries if walked in full.
  Value doubling = Value::list({"ab"});
  // Both entries of a level refer to the same node, so only 41 lists exist in memory; the huge
  // count arises just in walking them.
  for (int i = 0; i < 40; ++i) doubling = Value::list({doubling, doubling});
  // A chain deeper than a walk goes.
  Value deep = Value::list({"end"});
  for (int i = 0; i < 5000; ++i) deep = Value::list({deep});
  for (const Value* v : {&doubling, &deep}) {
    const std::string dump = StringUtil::toString(*v);
    // The ceiling holds for both shapes, the wide and the deep one, and the "..." shows that the
    // walk was cut short rather than finished.
    EXPECT_LE(dump.size(), 2 * runtime::Value::TEXT_LIMIT);
    EXPECT_NE(dump.find("..."), std::string::npos);
  }
  EXPECT_EQ(StringUtil::toString(doubling).find("end"), std::string::npos);
  // The word "end" lies 5000 levels down, so its absence shows that the walk stopped before the
  // bottom.
  EXPECT_EQ(StringUtil::toString(deep).find("end"), std::string::npos);
  // The dump still opens with the walked part as before.
  EXPECT_EQ(StringUtil::toString(doubling).substr(0, 11), "[\n\t0 : [\n\t\t");
  while (deep.length() == 1 && deep[0].isNode()) {  // link by link: whole would recurse as deep
    // The inner list must be held before clear() drops the outer list's reference to it. The
    // assignment then frees an outer list that is already empty, so no destructor runs down the
    // chain.
    Value next = deep[0];
    deep.asNode()->clear();
    deep = next;
  }
}

TEST(StringUtil, LinkMatchesCountInUtf16Units) {
  // The search ignores case, and hits do not overlap: in "aaaa" the second "aa" starts at 2, not
  // at 1.
  EXPECT_EQ(StringUtil::indexesOf("WWW.a www.b", "www"), (std::vector<std::int64_t>{0, 6}));
  EXPECT_EQ(StringUtil::indexesOf("aaaa", "aa"), (std::vector<std::int64_t>{0, 2}));
  EXPECT_TRUE(StringUtil::indexesOf("abc", "").empty());
  EXPECT_EQ(StringUtil::indexesOf("\xC3\xB1"
                                  "x.com",
                                  ".com"),
            (std::vector<std::int64_t>{2}));
  // Hits are grouped in the order of the search terms, not sorted by position: .com at 5, http at
  // 10, www at 0, a.c at 4.
  EXPECT_EQ(StringUtil::indexesOfChars("www.a.com http", {".com", "http", "www", "a.c"}),
            (std::vector<std::int64_t>{5, 10, 0, 4}));

  // From an index inside a word the range grows both ways to the word's edges. The end is
  // exclusive: 4 + 14 = 18.
  auto m = StringUtil::getEndFromIndex("see www.site.com/x today", 4);
  EXPECT_EQ(m.start, 4);
  EXPECT_EQ(m.end, 18);
  EXPECT_EQ(m.lenght, 14);
  EXPECT_EQ(m.text, "www.site.com/x");
  // "ñ" ends a word and counts as one unit.
  auto n = StringUtil::getEndFromIndex("a\xC3\xB1site.com\xC3\xB1z", 6);
  // Index 6 is the dot. Going back, the walk stops after the letter at 1; going on, it stops
  // before the one at 10.
  EXPECT_EQ(n.start, 2);
  EXPECT_EQ(n.end, 10);
  EXPECT_EQ(n.text, "site.com");
  auto last = StringUtil::getEndFromIndex("go to x.net", 7);
  EXPECT_EQ(last.end, 11);

  auto all =
      StringUtil::getIndexAndEnds("a www.b.com c http://d.net", {".com", ".net", "http", "www"});
  // Four terms hit, two in each address, but each address is listed once. The last comes first, so
  // a caller can replace them in this order without shifting the starts still to come.
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].start, 14);
  EXPECT_EQ(all[0].text, "http://d.net");
  EXPECT_EQ(all[1].start, 2);
  EXPECT_EQ(all[1].text, "www.b.com");

  auto ranges = StringUtil::getIndexesFromTo("x<A HREF='u'>t</a> <a href=b>c</A> <a href=z>");
  // The third anchor has no closing tag and gives no range. Tag case is ignored, and the end lies
  // just past the closing tag: the first runs from 1 to 18.
  ASSERT_EQ(ranges.size(), 2u);
  EXPECT_EQ(ranges[0].start, 1);
  EXPECT_EQ(ranges[0].end, 18);
  EXPECT_EQ(ranges[1].start, 19);
  EXPECT_EQ(ranges[1].text, "<a href=b>c</A>");
}

TEST(StringUtil, FormatURLsWrapsAddresses) {
  const std::string open = "<a href='", mid = "' target='_blank' >", close = "</a>";
  auto link = [&](const std::string& address, const std::string& word) {
    return open + address + mid + word + close;
  };
  struct Case {
    const char* text;
    std::string expected;
  };
  // A word becomes a link when it has at least five characters, a dot, and two or more characters
  // after the last dot. Punctuation such as "," or "!" stays outside the link. Of the accented
  // letters, one ends a word and the other belongs to it, as the row with both shows. Anchors
  // already in the text are copied unchanged while plain addresses after them are still wrapped.
  const Case cases[] = {
      {"Visit site.com today", "Visit " + link("http://www.site.com", "site.com") + " today"},
      {"go www.site.com", "go " + link("http://www.site.com", "www.site.com")},
      {"go http://site.com/a", "go " + link("http://site.com/a", "http://site.com/a")},
      {"go https://www.a.com", "go " + link("http://https://www.a.com", "https://www.a.com")},
      {"go https://a.com", "go " + link("http://www.https://a.com", "https://a.com")},
      {"SITE.COM", link("http://www.SITE.COM", "SITE.COM")},
      {"WWW.SITE.COM", link("http://www.WWW.SITE.COM", "WWW.SITE.COM")},
      {"see .com", "see .com"},                      // shorter than 5
      {"a.com", link("http://www.a.com", "a.com")},  // 5 is enough
      {"httpfoo", "httpfoo"},                        // no "."
      {"www.ab.c", "www.ab.c"},                      // one character after the last "."
      {"a.com, b.net!",
       link("http://www.a.com", "a.com") + ", " + link("http://www.b.net", "b.net") + "!"},
      {"\xC3\xB1"
       "\xC3\xA9site.com end",
       "\xC3\xB1" + link("http://www.\xC3\xA9site.com", "\xC3\xA9site.com") + " end"},
      {"x <a href='http://www.a.com'>a.com</a> y", "x <a href='http://www.a.com'>a.com</a> y"},
      {"<a href='http://q.com'>see</a> and b.com",
       "<a href='http://q.com'>see</a> and " + link("http://www.b.com", "b.com")},
  };
  for (const auto& c : cases) EXPECT_EQ(StringUtil::formatURLs(c.text), c.expected) << c.text;
}

TEST(StringUtil, FormatURLsKeepsQuotesOutOfTheAddress) {
  // A quote in a word must not end the href attribute.
  EXPECT_EQ(StringUtil::formatURLs("x.com'onclick"),
            "<a href='http://www.x.com%27onclick' target='_blank' >x.com'onclick</a>");
  // In the address the double quote becomes %22 and the angle brackets %3C and %3E, while the
  // slash stays as it is.
  EXPECT_EQ(StringUtil::formatURLs("www.a.com\"/><b>"),
            "<a href='http://www.a.com%22/%3E%3Cb%3E' target='_blank' >www.a.com\"/><b></a>");
}

TEST(StringUtil, FurtherOperations) {
  EXPECT_EQ(StringUtil::split("Hello_WORLD", "_W"), "hello");
  EXPECT_EQ(StringUtil::displaySign(5, "pts"), "+5 pts");
  EXPECT_EQ(StringUtil::displaySign(0), "0");
  EXPECT_EQ(StringUtil::displaySign(-3), "-3");
  // Only spaces are trimmed. The last space goes, but the tab before it stays and ends the
  // trimming.
  EXPECT_EQ(StringUtil::trim("  a b \t "), "a b \t");
  EXPECT_EQ(StringUtil::lTrim("  a "), "a ");
  EXPECT_EQ(StringUtil::rTrim("  a "), "  a");
  EXPECT_EQ(StringUtil::trim("   "), "");
  EXPECT_EQ(StringUtil::string("ab", 3), "ababab");
  EXPECT_EQ(StringUtil::string("ab", -1), "");
  EXPECT_EQ(StringUtil::lFill("7", "0", 3), "007");
  // Whole copies of the filler are added until the length is reached, so the result may overshoot:
  // five asked for, six returned. An empty filler could never reach it, and the text comes back as
  // it was.
  EXPECT_EQ(StringUtil::rFill("ab", "xy", 5), "abxyxy");
  EXPECT_EQ(StringUtil::lFill("7", "", 3), "7");
  EXPECT_TRUE(StringUtil::beginsWith("Play", "Pl"));
  EXPECT_FALSE(StringUtil::beginsWith("Play", "pl"));
  EXPECT_TRUE(StringUtil::endsWith("a.png", ".png"));
  // Matches are taken from the end: the last two letters are replaced and the first stays. Going
  // from the front would give "ab".
  EXPECT_EQ(StringUtil::replaceStr("aaa", "aa", "b"), "ba");
  EXPECT_EQ(StringUtil::replaceStr("abc", "", "x"), "abc");
  EXPECT_EQ(StringUtil::strReplace("-", "+", "a-b-c"), "a+b+c");
  // An empty search text puts the replacement between characters, and a two-byte letter is not
  // split by it.
  EXPECT_EQ(StringUtil::strReplace("", "-", "ab\xC3\xB1"), "a-b-\xC3\xB1");
  EXPECT_EQ(StringUtil::excludeChars("a:b,c<8>d"), "abcd");
  // Words are lower-cased and kept in text order. A word must be longer than the limit, not just
  // as long: with 3, "abc" is dropped too.
  EXPECT_EQ(StringUtil::extractKeywords("The cat's HAPPY, ok? zebra"),
            (std::vector<std::string>{"the", "cat", "happy", "zebra"}));
  EXPECT_EQ(StringUtil::extractKeywords("ab abc", 3), (std::vector<std::string>{}));
  EXPECT_EQ(StringUtil::validate(std::string("")), std::nullopt);
  EXPECT_EQ(StringUtil::validate(std::string("x")), "x");
  EXPECT_EQ(StringUtil::toDollars(1234567), "$1,234,567");
  EXPECT_EQ(StringUtil::toDollars(-2.5), "-$2");
  // The third argument divides the amount first: 12345 / 100 is 123.45, written without its
  // fraction. A minus sign goes before the currency here, while formatText puts it after.
  EXPECT_EQ(StringUtil::toDollars(12345, "EUR ", 100), "EUR 123");
  // Input is in milliseconds. getTimeString leaves minutes inside the seconds, 61.23, while
  // getFormatTime splits them off, 01:01.23. The last two digits are hundredths, cut and not
  // rounded.
  EXPECT_EQ(StringUtil::getTimeString(61234), "61.23");
  EXPECT_EQ(StringUtil::getTimeString(5070, ":"), "05:07");
  EXPECT_EQ(StringUtil::getFormatTime(61234), "01:01.23");
  EXPECT_EQ(StringUtil::getFormatTime(61234, false), "01:01");
}

TEST(StringUtil, ValidateEmail) {
  struct Case {
    const char* text;
    bool ok;
  };
  // The last label must be letters only, and its length is limited: "info" passes and "museum"
  // does not. Empty labels, a second "@" and spaces fail, while dots and "+" are fine before the
  // "@".
  const Case cases[] = {{"a.b+c@mail.example.com", true},
                        {"X@Y.ORG", true},
                        {"a@b.info", true},
                        {"a@b.museum", false},
                        {"a@b", false},
                        {"@b.com", false},
                        {"a@.com", false},
                        {"a@b..com", false},
                        {"a b@c.com", false},
                        {"a@b-c.co", true},
                        {"a@b.c0m", false},
                        {"a@@b.com", false}};
  for (const auto& c : cases) EXPECT_EQ(StringUtil::validateEmail(c.text), c.ok) << c.text;
}

TEST(StringUtil, DecodeUrlVariables) {
  // The field names are joined with a running index, name0 and score0, then name1 and score1, to
  // build one record per index. The empty name2 ends the list although score2 has a value, hence
  // two records. Values are unescaped but stay text, so the score is "10" and not a number.
  Value list =
      StringUtil::decode("name0=Ann&score0=10&name1=Bo%20B&score1=7&name2=&score2=1", "name,score");
  ASSERT_EQ(list.length(), 2u);
  EXPECT_EQ(list[0]["name"], Value("Ann"));
  EXPECT_EQ(list[0]["score"], Value("10"));
  EXPECT_EQ(list[1]["name"], Value("Bo B"));
  EXPECT_EQ(StringUtil::decode("", "a").length(), 0u);
}

}  // namespace
