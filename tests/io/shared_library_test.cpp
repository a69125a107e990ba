/*
 * Checks opening shared libraries at run time and looking up functions in them. Every open mode is
 * tried on the C library and on a name that does not exist; the last test uses a small library of
 * its own and depends on the order of its steps.
 */
#include "io/shared_library.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace vgaintro::io {
namespace {

using Open = SharedLibrary::Open;

TEST(SharedLibrary, FindsTheFunctionsOfALoadedLibrary) {
  for (const Open how : {Open::load, Open::for_good, Open::only_if_loaded}) {
    const SharedLibrary c("libc.so.6", how);
    ASSERT_TRUE(c.loaded()) << c.error();
    // A C symbol carries no type, so the one given here has to match strlen's own signature; a
    // wrong one would still compile.
    const auto length = c.get<std::size_t (*)(const char*)>("strlen");
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(length("retrace"), 7u);
    EXPECT_EQ(c.get<void (*)()>("vgaintro_no_such_function"), nullptr);
  }
}

TEST(SharedLibrary, AMissingLibraryIsNamedInItsErrorAndHasNoFunctions) {
  for (const Open how : {Open::load, Open::for_good, Open::only_if_loaded}) {
    const SharedLibrary missing("libvgaintro-missing.so.9", how);
    EXPECT_FALSE(missing.loaded());
    EXPECT_NE(missing.error().find("libvgaintro-missing.so.9"), std::string::npos)
        << missing.error();
    // The process does have a strlen, from the C library, so this shows that a failed load does
    // not fall back to searching the whole process.
    EXPECT_EQ(missing.get<void (*)()>("strlen"), nullptr);
  }
}

// The test's own library, which no program links: not there until it is loaded, and loaded for
// good it is still there after it is closed.
TEST(SharedLibrary, OnlyIfLoadedFindsALibraryOnceLoadedAndOneLoadedForGoodStays) {
  constexpr const char* kName = VGAINTRO_TEST_LOADABLE;
  // This has to come before the load for good, after which the library stays in the process.
  EXPECT_FALSE(SharedLibrary(kName, Open::only_if_loaded).loaded());
  { const SharedLibrary first(kName, Open::for_good); }
  const SharedLibrary loaded(kName, Open::only_if_loaded);
  ASSERT_TRUE(loaded.loaded()) << loaded.error();
  const auto answer = loaded.get<int (*)()>("vgaintro_loadable_answer");
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
  const SharedLibrary again(kName, Open::only_if_loaded);
  ASSERT_TRUE(again.loaded());
  EXPECT_EQ(again.get<void*>("vgaintro_loadable_answer"),
            loaded.get<void*>("vgaintro_loadable_answer"));
}

}  // namespace
}  // namespace vgaintro::io
