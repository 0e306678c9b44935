/*
 * Checks how AssetDatabase treats content paths that the file system makes unusable or indirect.
 * FileFaults is a table shared by two tests: one builds each fault alone in fresh folders and
 * loads it, the other builds nearly all of them side by side and lists the folder that holds them.
 * The remaining tests cover links that resolve to files inside the assets folder, or to that
 * folder itself, and these must load.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/AssetDatabase.h"
#include "tests/support/engine/TestWorld.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// What the file system can do to a content path; each is a content error naming the file, never an exception.
struct FileFault {
    const char* what;
    std::string relative;                                            // as content refers to it
    // Builds the fault under `assets`; `outside` is a second folder for link targets that must lie
    // beyond it.
    std::function<void(const zorvan::test::TempDir& assets, const zorvan::test::TempDir& outside)> make;
    std::vector<std::string> words;                                  // in the message
};

// The last path component is 305 characters, over the 255-byte limit for one name on common Linux
// file systems. Nothing is created for it, since the name itself is the fault.
std::string LongName() { return "Scenes/" + std::string(300, 'x') + ".json"; }

std::vector<FileFault> FileFaults() {
    return {
        {"a folder named like a file", "Scenes/Dir.json",
         [](auto& a, auto&) { fs::create_directories(a.File("Scenes/Dir.json")); }, {"a folder"}},
        {"a symbolic link loop", "Scenes/Loop1.json",
         [](auto& a, auto&) {
             // The folder must exist before links can be put in it. Each link may be made before
             // its target, because creating a symbolic link does not check where it leads.
             fs::create_directories(a.File("Scenes"));
             fs::create_symlink("Loop2.json", a.File("Scenes/Loop1.json"));
             fs::create_symlink("Loop1.json", a.File("Scenes/Loop2.json"));
         },
         {"symbolic links", "loop"}},
        {"a dangling link", "Scenes/Dangling.json",
         [](auto& a, auto&) {
             fs::create_directories(a.File("Scenes"));
             fs::create_symlink("Gone.json", a.File("Scenes/Dangling.json"));
         },
         {"link", "nothing"}},
        {"a name too long for the file system", LongName(), [](auto&, auto&) {}, {"too long"}},
        {"a link out of the assets folder", "Scenes/Out.json",
         [](auto& a, auto& o) {
             // The target is a readable scene file, so only its location can be the reason for
             // refusing it.
             o.Write("Out.json", R"({"objects": []})");
             fs::create_directories(a.File("Scenes"));
             fs::create_symlink(o.File("Out.json"), a.File("Scenes/Out.json"));
         },
         {"inside the assets folder"}},
        {"a folder link out of the assets folder", "Scenes/Elsewhere/Out.json",
         [](auto& a, auto& o) {
             // Here the file is not a link but a folder on the way to it is, so looking at the
             // last path component alone would miss the escape.
             o.Write("Out.json", R"({"objects": []})");
             fs::create_directories(a.File("Scenes"));
             fs::create_directory_symlink(o.path(), a.File("Scenes/Elsewhere"));
         },
         {"inside the assets folder"}},
    };
}

TEST(AssetFiles, FileSystemFaultsAreContentErrorsNamingTheFile) {
    for (const FileFault& f : FileFaults()) {
        SCOPED_TRACE(f.what);
        zorvan::test::TempDir assets, outside;
        f.make(assets, outside);
        AssetDatabase db(assets.path());
        EXPECT_FALSE(db.Exists(f.relative));
        ContentErrors errors;
        EXPECT_EQ(db.LoadJson(f.relative, errors), nullptr);
        // Fatal, because errors[0] is read next. It also requires that one fault gives one error,
        // not a chain of them.
        ASSERT_EQ(errors.size(), 1u) << FormatErrors(errors);
        EXPECT_EQ(errors[0].file, f.relative);
        for (const std::string& w : f.words)
            EXPECT_NE(errors[0].message.find(w), std::string::npos) << "\"" << w << "\" not in: " << errors[0].message;
    }
}

TEST(AssetFiles, LinksThatStayInsideTheFolderAreFollowed) {
    zorvan::test::TempDir assets;
    assets.Write("Shared/Real.json", R"({"objects": []})");
    fs::create_directories(assets.File("Scenes"));
    // A relative link target is resolved from the link's own folder, so this leads to
    // Shared/Real.json under the assets folder.
    fs::create_symlink("../Shared/Real.json", assets.File("Scenes/Alias.json"));
    fs::create_directory_symlink("../Shared", assets.File("Scenes/Linked"));
    AssetDatabase db(assets.path());
    for (const char* p : {"Scenes/Alias.json", "Scenes/Linked/Real.json"}) {
        ContentErrors errors;
        EXPECT_TRUE(db.Exists(p)) << p;
        EXPECT_NE(db.LoadJson(p, errors), nullptr) << p << "\n" << FormatErrors(errors);
    }
}

TEST(AssetFiles, AnAssetsFolderReachedThroughALinkStillHoldsItsFiles) {
    zorvan::test::TempDir real, elsewhere;
    real.Write("Scenes/A.json", R"({"objects": []})");
    const std::string link = elsewhere.File("Assets");
    fs::create_directory_symlink(real.path(), link);
    // The database gets the link's path while the file really lies under `real`, so the check for
    // staying inside the folder must not reject files just because the root is a link.
    AssetDatabase db(link);
    ContentErrors errors;
    EXPECT_NE(db.LoadJson("Scenes/A.json", errors), nullptr) << FormatErrors(errors);
}

TEST(AssetFiles, TheListingOfAFolderReportsWhatItCannotUse) {
    zorvan::test::TempDir assets, outside;
    assets.Write("Scenes/A.json", R"({"objects": []})");
    assets.Write("Scenes/Deeper/B.json", R"({"objects": []})");
    assets.Write("Scenes/Notes.txt", "not content");
    // The overlong name is passed over because its `make` creates nothing that a listing could
    // meet.
    for (const FileFault& f : FileFaults())
        if (f.relative != LongName()) f.make(assets, outside);
    AssetDatabase db(assets.path());
    ContentErrors errors;
    const std::vector<std::string> files = db.JsonFilesIn("Scenes", errors);
    // The listing descends into subfolders and gives paths relative to the assets folder.
    // Notes.txt is neither listed nor, as the next check shows, reported.
    EXPECT_EQ(files, (std::vector<std::string>{"Scenes/A.json", "Scenes/Deeper/B.json"}));
    std::vector<std::string> reported;
    for (auto& e : errors) reported.push_back(e.file);
    // Sorted so that the check does not depend on the order of reporting. The folder link is
    // reported as Scenes/Elsewhere itself, not as the file beneath it.
    std::sort(reported.begin(), reported.end());
    EXPECT_EQ(reported, (std::vector<std::string>{"Scenes/Dangling.json", "Scenes/Dir.json", "Scenes/Elsewhere",
                                                  "Scenes/Loop1.json", "Scenes/Loop2.json", "Scenes/Out.json"}))
        << FormatErrors(errors);

    ContentErrors none;
    EXPECT_TRUE(db.JsonFilesIn("Absent", none).empty());
    EXPECT_TRUE(none.empty()) << "a folder the project does not have is not a fault";
}

}  // namespace
