#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/engine/TestWorld.h"
#include "tests/support/engine/ZorvanProcess.h"

namespace {

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The build writes the schema and the reference beside the content; they must be what the
// types and the project's tags and layers say now (a missing build dependency shows here).
TEST(ZorvanSchemaTest, TheBuildLeavesTheSchemaAndReferenceUpToDateBesideTheContent) {
    zorvan::test::TempDir dir;
    const std::string assets = std::string(ZORVAN_SOURCE_DIR) + "/Assets";
    const auto r = zorvan::test::RunZorvan(
        {"schema", "--assets", assets, "--out", dir.File("scene.schema.json"), "--reference", dir.File("ComponentReference.md")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const char* rebuild =
        " is not what the types say now; build again (/work/tools/build.sh or cmake --build build), "
        "which rewrites it";
    EXPECT_TRUE(Read(dir.File("scene.schema.json")) == Read(assets + "/scene.schema.json"))
        << "Assets/scene.schema.json" << rebuild;
    EXPECT_TRUE(Read(dir.File("ComponentReference.md")) == Read(assets + "/ComponentReference.md"))
        << "Assets/ComponentReference.md" << rebuild;
}

// A folder where the file should go: the text is written but cannot take its place.
TEST(ZorvanSchemaTest, AFileThatCannotBeWrittenFailsTheCommandAndLeavesNothingBehind) {
    zorvan::test::TempDir dir;
    const std::string taken = dir.File("scene.schema.json");
    dir.Write("scene.schema.json/keep", "");
    const auto r = zorvan::test::RunZorvan({"schema", "--assets", zorvan::test::Fixture("lifecycle"), "--out", taken});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("cannot write " + taken), std::string::npos) << r.err;
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"scene.schema.json"});
}

TEST(ZorvanSchemaTest, WithoutFilesTheSchemaGoesToStandardOutput) {
    const auto r = zorvan::test::RunZorvan({"schema", "--assets", zorvan::test::Fixture("lifecycle")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.rfind("{\n  \"$defs\"", 0), 0u) << r.out.substr(0, 200);
    EXPECT_NE(r.out.find("\"$schema\": \"https://json-schema.org/draft/2020-12/schema\""), std::string::npos);
}

}  // namespace
