/*
 * Checks how files are found in a list of folders taken in order, and how property lists and
 * picture sizes are read from them. A temporary folder stands before the built assets. A file that
 * a test writes there is found ahead of an asset of the same name, and other names fall through to
 * the assets.
 */
#include "platform/storage/AssetFolders.h"

#include <gtest/gtest.h>

#include "tests/support/TempFolder.h"

namespace tests {
namespace {

class AssetFiles : public testing::Test {
protected:
    TempFolder folder;
    platform::AssetFolders assets{{folder.path(), MORVEL_ASSET_DIR}};
};

TEST_F(AssetFiles, APropertyListReadsAsTextsAndTheFirstFolderWins) {
    folder.write("stageList1.plist", R"(<?xml version="1.0"?><plist version="1.0"><dict>
        <key>text</key> <!-- a remark --> <string>1,&lt;</string>
        <key>number</key><integer>2</integer> <key>truth</key><true/>
        <key>list</key><array><string>x</string></array>
        <key>inner</key><dict><key>a</key><string>b</string></dict> <key>last</key></dict></plist>)");
    engine::Dictionary root = assets.readDictionary("stageList1.plist");
    // The sixth key is "last", which counts although no value follows it.
    EXPECT_EQ(root.size(), 6);
    EXPECT_EQ(root["text"].text + root["number"].text + root["truth"].text + root["list"].text,
              "1,<2true");
    EXPECT_EQ(root["inner"].dictionary->at("a").text, "b");
    EXPECT_EQ(assets.readDictionary("stageList2.plist").size(), 18);
}

TEST_F(AssetFiles, ABrokenPropertyListIsEmptyAndADeepOneHarmless) {
    for (const char* text : {"", "<plist><dict><key>1</key>", "<plist><array/></plist>"}) {
        folder.write("broken.plist", text);
        EXPECT_TRUE(assets.readDictionary("broken.plist").empty()) << text;
    }

    std::string opening;
    std::string closing;
    // At 100,000 levels, a reader that calls itself for each level could run out of stack.
    for (int depth = 0; depth < 100'000; ++depth) {
        opening += "<dict><key>k</key>";
        closing += "</dict>";
    }
    folder.write("deep.plist", "<plist>" + opening + closing + "</plist>");
    EXPECT_EQ(assets.readDictionary("deep.plist").size(), 1);
}

TEST_F(AssetFiles, APicturesSizeComesFromItsHeader) {
    EXPECT_EQ(assets.pictureBounds("0.jpg"), (engine::PixelRect{0, 0, 640, 1136}));
    EXPECT_EQ(assets.pictureBounds("b_playfield.png"), (engine::PixelRect{0, 0, 616, 736}));
    for (const std::string name : {"0.jpg", "b_playfield.png"}) {
        // A PNG holds its height in bytes 20 to 23, so a cut after 22 bytes goes through the
        // middle of it.
        folder.write("cut", contentsOf(assets.find(name).value()).substr(0, 22));
        EXPECT_FALSE(assets.pictureBounds("cut"));
    }
    // With its header whole, this one would hang the decoder.
    const std::string png = contentsOf(assets.find("b_plus.png").value());
    // The first 33 bytes are the signature (8) and the header chunk (25). A text chunk that
    // promises 4 bytes follows, and the file ends there. The explicit length 8 keeps the zero
    // bytes in the string.
    folder.write("cut", png.substr(0, 33) + std::string("\0\0\0\4teXt", 8));
    EXPECT_FALSE(assets.pictureBounds("cut"));
    EXPECT_FALSE(assets.pictureBounds("nowhere.png"));
}

}  // namespace
}  // namespace tests
