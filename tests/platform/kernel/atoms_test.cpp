/*
 * Checks the atom tables through the API: string atoms are counted and found in any case, integer
 * atoms need no adding, and local names stay out of the global table. The tables outlive a test,
 * so each one deletes the string atoms it adds.
 */
#include <gtest/gtest.h>
#include <win16/win16.h>

#include <string>

namespace {

TEST(Atoms, GlobalAtomsAreCountedAndMatchIgnoringCase) {
  ATOM a = GlobalAddAtom("PLOVA200_MODULE");
  ASSERT_GE(a, MAXINTATOM);
  EXPECT_EQ(GlobalAddAtom("plova200_module"), a);
  EXPECT_EQ(GlobalFindAtom("Plova200_Module"), a);
  char name[64];
  EXPECT_EQ(GlobalGetAtomName(a, name, sizeof name), 15u);
  EXPECT_STREQ(name, "PLOVA200_MODULE");
  // Six bytes hold five characters and the terminator, which the result does not count.
  EXPECT_EQ(GlobalGetAtomName(a, name, 6), 5u);
  EXPECT_STREQ(name, "PLOVA");
  EXPECT_EQ(GlobalDeleteAtom(a), 0);
  EXPECT_EQ(GlobalFindAtom("PLOVA200_MODULE"), a);  // one add is left
  EXPECT_EQ(GlobalDeleteAtom(a), 0);
  EXPECT_EQ(GlobalFindAtom("PLOVA200_MODULE"), 0);
  // A failed delete returns the atom itself, a successful one 0.
  EXPECT_EQ(GlobalDeleteAtom(a), a);  // no longer there
  EXPECT_EQ(GlobalGetAtomName(a, name, sizeof name), 0u);
  EXPECT_EQ(GlobalAddAtom(std::string(256, 'x').c_str()), 0);
  EXPECT_EQ(GlobalAddAtom(""), 0);
}

TEST(Atoms, IntegerAtomsAndTheLocalTable) {
  EXPECT_EQ(GlobalAddAtom(MAKEINTATOM(123)), 123);
  EXPECT_EQ(GlobalAddAtom("#123"), 123);
  EXPECT_EQ(GlobalFindAtom("#123"), 123);
  EXPECT_EQ(GlobalDeleteAtom(123), 0);
  char name[16];
  EXPECT_EQ(GlobalGetAtomName(123, name, sizeof name), 4u);
  EXPECT_STREQ(name, "#123");
  // 49152 is 0xC000, where string atoms begin.
  EXPECT_EQ(GlobalAddAtom("#49152"), 0);  // beyond the integer range

  ATOM local = AddAtom("CanPasteGlyphbox");
  ASSERT_NE(local, 0);
  EXPECT_EQ(FindAtom("canpasteglyphbox"), local);
  EXPECT_EQ(GlobalFindAtom("CanPasteGlyphbox"), 0);
  // The name has 16 characters, so the 16-byte buffer keeps 15.
  GetAtomName(local, name, sizeof name);
  EXPECT_STREQ(name, "CanPasteGlyphbo");
  EXPECT_EQ(DeleteAtom(local), 0);
  EXPECT_EQ(FindAtom("CanPasteGlyphbox"), 0);
}

}  // namespace
