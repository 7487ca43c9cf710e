// Station files another user may have put there: links planted in the station,
// files of other owners. A link leads this run's writes only where its owner
// could write anyway; a file the running user may not write is never replaced.
// The cases of a second user run as root (the link given to nobody, or the run
// made in a child that became nobody) and are skipped for an ordinary user.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "devices/file_system.hpp"
#include "support/fakes.hpp"
#include "support/test_user.hpp"

namespace morb {
namespace {

using test::TempDir;

enum class Owner { kUs, kOther };

void own(const std::string& path, Owner owner) {
  if (owner == Owner::kOther) {
    ASSERT_EQ(lchown(path.c_str(), test::test_user_id(), test::test_user_id()), 0);
  }
}

struct LinkCase {
  const char* legend;
  Owner link;
  bool target_exists;
  Owner target;
  OpenMode mode;
  int error;  // of the open
};

void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.legend; }

class PlantedLinks : public ::testing::TestWithParam<LinkCase> {};

// MET.DAT in the station is a link to a file outside it.
TEST_P(PlantedLinks, AreFollowedToWriteOnlyWhereTheirOwnerCouldWrite) {
  const LinkCase& c = GetParam();
  if ((c.link == Owner::kOther || c.target == Owner::kOther) && geteuid() != 0)
    GTEST_SKIP() << "a link or file of another user needs root to be made";
  TempDir station, outside;
  const std::string target = outside.file("victim");
  if (c.target_exists) {
    outside.write("victim", "keep\n");
    own(target, c.target);
  }
  const std::string link = station.file("MET.DAT");
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  own(link, c.link);

  int error = -1;
  std::unique_ptr<File> file = posix_file_system().open(link, c.mode, error);
  EXPECT_EQ(error, c.error);
  EXPECT_EQ(file != nullptr, c.error == 0);
  if (file && c.mode != OpenMode::kRead) {
    EXPECT_EQ(write_all_at(*file, 0, "sent"), 0);
  }
  file.reset();
  const bool written = c.error == 0 && c.mode != OpenMode::kRead;
  if (!c.target_exists) {
    EXPECT_EQ(std::filesystem::exists(target), written) << "a file is created only through a link of our own";
  } else {
    const std::string after = outside.read("victim");
    EXPECT_EQ(after, !written ? "keep\n" : c.mode == OpenMode::kAppendCreate ? "keep\nsent" : "sent\n");
  }
  EXPECT_TRUE(std::filesystem::is_symlink(link));
}

INSTANTIATE_TEST_SUITE_P(
    Station, PlantedLinks,
    ::testing::Values(
        LinkCase{"OurLinkToOurFile", Owner::kUs, true, Owner::kUs, OpenMode::kReadWrite, 0},
        LinkCase{"OurLinkToAnotherUsersFile", Owner::kUs, true, Owner::kOther, OpenMode::kReadWrite, 0},
        LinkCase{"OurLinkCreatesItsFile", Owner::kUs, false, Owner::kUs, OpenMode::kAppendCreate, 0},
        LinkCase{"ForeignLinkToItsOwnersFile", Owner::kOther, true, Owner::kOther, OpenMode::kReadWrite, 0},
        LinkCase{"ForeignLinkToItsOwnersFileAppended", Owner::kOther, true, Owner::kOther,
                 OpenMode::kAppendCreate, 0},
        LinkCase{"ForeignLinkToOurFile", Owner::kOther, true, Owner::kUs, OpenMode::kReadWrite, EACCES},
        LinkCase{"ForeignLinkToOurFileCreating", Owner::kOther, true, Owner::kUs, OpenMode::kReadWriteCreate,
                 EACCES},
        LinkCase{"ForeignLinkToOurFileAppended", Owner::kOther, true, Owner::kUs, OpenMode::kAppendCreate,
                 EACCES},
        LinkCase{"ForeignLinkToAMissingFile", Owner::kOther, false, Owner::kUs, OpenMode::kAppendCreate, EACCES},
        LinkCase{"ForeignLinkIsNeverCreatedThrough", Owner::kOther, true, Owner::kUs, OpenMode::kCreateNew,
                 EEXIST},
        LinkCase{"ForeignLinkIsReadThrough", Owner::kOther, true, Owner::kUs, OpenMode::kRead, 0}),
    [](const auto& info) { return std::string(info.param.legend); });

// Links after links: each is judged, a relative one from its own directory.
TEST(PlantedLinks, EveryLinkOfAChainIsJudged) {
  if (geteuid() != 0) GTEST_SKIP() << "a link of another user needs root to be made";
  struct Case {
    const char* legend;
    Owner second_link;
    Owner file;
    int error;
  };
  const Case cases[] = {
      {"all the other user's", Owner::kOther, Owner::kOther, 0},
      {"ends at our file", Owner::kOther, Owner::kUs, EACCES},
      {"through our own link to our file", Owner::kUs, Owner::kUs, EACCES},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    TempDir station, outside;
    outside.write("file", "keep\n");
    own(outside.file("file"), c.file);
    ASSERT_EQ(symlink("file", outside.file("second").c_str()), 0);
    own(outside.file("second"), c.second_link);
    ASSERT_EQ(symlink(outside.file("second").c_str(), station.file("PROBE.DIR").c_str()), 0);
    own(station.file("PROBE.DIR"), Owner::kOther);
    int error = -1;
    std::unique_ptr<File> file = posix_file_system().open(station.file("PROBE.DIR"), OpenMode::kReadWrite, error);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(file != nullptr, c.error == 0);
  }
}

// A whole-file rewrite replaces the link itself, as before; where it led stays.
TEST(PlantedLinks, AReplaceReplacesTheLink) {
  TempDir station, outside;
  outside.write("victim", "keep\n");
  ASSERT_EQ(symlink(outside.file("victim").c_str(), station.file("CFGOES.CFG").c_str()), 0);
  if (geteuid() == 0) {
    own(station.file("CFGOES.CFG"), Owner::kOther);
  }
  bool created = false;
  EXPECT_EQ(posix_file_system().replace(station.file("CFGOES.CFG"), "new", created), 0);
  EXPECT_FALSE(std::filesystem::is_symlink(station.file("CFGOES.CFG")));
  EXPECT_EQ(station.read("CFGOES.CFG"), "new");
  EXPECT_EQ(outside.read("victim"), "keep\n");
}

struct OwnerCase {
  const char* legend;
  bool root_owns;   // else the test user owns the old file
  mode_t mode;
  int error;        // of the test user's replace
};

void PrintTo(const OwnerCase& c, std::ostream* os) { *os << c.legend; }

class ForeignOwners : public ::testing::TestWithParam<OwnerCase> {};

// The test user's run rewrites CFGOES.CFG in a station directory it may write.
TEST_P(ForeignOwners, AFileTheUserMayNotWriteIsNeverReplaced) {
  const OwnerCase& c = GetParam();
  if (geteuid() != 0) GTEST_SKIP() << "running as a second user needs root";
  TempDir station;
  ASSERT_EQ(chmod(station.path().c_str(), 0777), 0);
  const std::string path = station.file("CFGOES.CFG");
  station.write("CFGOES.CFG", "old");
  if (!c.root_owns) own(path, Owner::kOther);
  ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
  const int result = test::run_as_test_user([&] {
    bool created = false;
    const int error = posix_file_system().replace(path, "new", created);
    // The refusal is the file's, said like a failed write.
    return error == 0 || created ? error : 99;
  });
  EXPECT_EQ(result, c.error);
  struct stat st{};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  if (c.error != 0) {
    EXPECT_EQ(station.read("CFGOES.CFG"), "old");
    EXPECT_EQ(st.st_uid, c.root_owns ? 0u : test::test_user_id());
    EXPECT_EQ(st.st_mode & 07777, c.mode);
  } else {
    EXPECT_EQ(station.read("CFGOES.CFG"), "new");
    EXPECT_EQ(st.st_mode & 07777, c.mode);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Station, ForeignOwners,
    ::testing::Values(OwnerCase{"RootsReadOnlyFile", true, 0444, EACCES},
                      OwnerCase{"RootsFileOthersMayNotWrite", true, 0644, EACCES},
                      OwnerCase{"OwnFileMadeReadOnly", false, 0444, EACCES},
                      OwnerCase{"OwnFile", false, 0644, 0}),
    [](const auto& info) { return std::string(info.param.legend); });

}  // namespace
}  // namespace morb
