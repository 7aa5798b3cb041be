// The order of names in a walked folder: numbers by value, no case or accents, bytes last.
#include <gtest/gtest.h>

#include "picturelist/NaturalOrder.h"

namespace {

// Checks the order of names with a table of pairs, each tried both ways round, and then the
// folding of letters by itself. The pairs cover runs of digits, case, accents, ligatures, prefixes
// and ties settled by the bytes. The third text of a pair goes only into the failure message.
struct OrderCase {
  const char* first;
  const char* second;
  const char* why;
};

TEST(NaturalOrder, FirstComesBeforeSecond) {
  const OrderCase cases[] = {
      {"img2.jpg", "img10.jpg", "numbers by value"},
      {"photo 9", "photo 10", "numbers after a space"},
      {"x99999999999999999999", "x100000000000000000000", "numbers longer than any integer"},
      {"a1b2", "a1b10", "each run of digits on its own"},
      {"IMG1.jpg", "img2.jpg", "case ignored"},
      {"apple", "Banana", "case ignored"},
      {"\xC3\xA9t\xC3\xA9.jpg", "f.jpg", "\xC3\xA9 with the e's, not after z"},
      {"ezz", "\xC3\x89zzz", "\xC3\x89 as e"},
      {"\xC3\x86"
       "ble",
       "af", "\xC3\x86 as ae"},
      {"ad",
       "\xC3\x86"
       "ble",
       "\xC3\x86 as ae"},
      {"\xC5\x81\xC3\xB3"
       "d\xC5\xBA",
       "m", "\xC5\x81, \xC3\xB3, \xC5\xBA from Latin Extended-A"},
      {"1a", "a", "digits before letters"},
      {"a1", "a1b", "a prefix first"},
      {"B", "b", "alike but for case: bytes decide"},
      {"img01", "img1", "alike but for leading zeros: bytes decide"},
      {"Zo\xC3\xAB", "zoe", "alike but for case and accents: bytes decide"},
      {"strasse",
       "stra\xC3\x9F"
       "e",
       "\xC3\x9F as ss; bytes decide"},
      {"z", "\xFF", "a byte that is not UTF-8 stays itself"},
  };
  for (const OrderCase& c : cases) {
    EXPECT_TRUE(picturelist::NaturalLess(c.first, c.second)) << c.first << " < " << c.second << ": " << c.why;
    // Differing names must not tie: img01 and img1 are alike once folded, so the bytes decide, 0
    // (0x30) before 1 (0x31).
    EXPECT_FALSE(picturelist::NaturalLess(c.second, c.first)) << c.second << " > " << c.first << ": " << c.why;
  }
  // Sorting needs a strict order, in which a name does not come before itself.
  EXPECT_FALSE(picturelist::NaturalLess("same", "same"));
}

TEST(NaturalOrder, FoldsLatinLettersToTheirBaseLetters) {
  EXPECT_EQ(picturelist::FoldForOrder(
                "\xC3\x80\xC3\x89\xC3\x8E\xC3\x95\xC3\x9C \xC3\x91\xC3\xA7 \xC5\x92uvre \xC5\x81\xC3\xB3"
                "d\xC5\xBA"),
            "aeiou nc oeuvre lodz");
  // The multiplication sign stands among the accented letters of Latin-1 but is no letter, so
  // folding must pass it through.
  EXPECT_EQ(picturelist::FoldForOrder("2\xC3\x97"
                                      "3 \xE2\x82\xAC"),
            "2\xC3\x97"
            "3 \xE2\x82\xAC");  // × and € stay
}

}  // namespace
