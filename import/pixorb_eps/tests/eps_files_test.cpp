// The file utilities: page boxes of PostScript and PDF files, the colour
// space named in the comments, and the EPS edit of a PostScript file.
#include "plugin_test_util.h"
#include "pixorb_eps.h"
#include "unixrun.h"

#include <gtest/gtest.h>

namespace {

// Calls three exports of a plug-in DLL on small files written for each case and checks their
// return codes and what they leave on disk. The fixture loads the library, resolves each export by
// name into a typed pointer and supplies a private folder, and its asserts stop a test before a
// missing export can be called. Most tests walk a table of cases whose text goes through Write to
// the export. A missing file and a NULL path are tried last.
template <class F>
F Export(const PluginLib &lib, const char *name) {
  return reinterpret_cast<F>(reinterpret_cast<void *>(GetProcAddress(lib.module, name)));
}

// The pointers lead into the module that lib loaded, so they can be called only while it stays
// loaded.
class EpsFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(lib.module != NULL);
    getBox = Export<decltype(getBox)>(lib, "jEps_GetBoundingBox");
    getColour = Export<decltype(getColour)>(lib, "jEps_GetEpsColorSpace");
    setFormat = Export<decltype(setFormat)>(lib, "jEps_SetEpsFormat");
    ASSERT_TRUE(getBox && getColour && setFormat);
    ASSERT_TRUE(folder.Ok());
  }
  // Copies by length, so a NUL inside the text reaches the file. Two tests write case after case
  // under one name and rely on each write replacing the earlier content whole.
  std::string Write(const std::string &name, const std::string &text) {
    std::string path = folder.File(name.c_str());
    WriteFileBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
    return path;
  }
  std::string Read(const std::string &path) {
    std::vector<uint8_t> b = ReadFileBytes(path);
    return std::string(b.begin(), b.end());
  }

  PluginLib lib{"Pixorb_Eps.dll"};
  // SetUp casts each export to the type declared here. The compiler cannot compare that type with
  // the DLL, so a changed export signature must be changed here too.
  int (*getBox)(const char *, float *) = NULL;
  int (*getColour)(const char *) = NULL;
  int (*setFormat)(const char *) = NULL;
  PrivateFolder folder;
};

// The plain box wins even when the high-resolution one comes first: b.eps gives 0 0 10 10. An
// (atend) box is not looked up in the trailer, so c.eps finds nothing, while d.ps falls back to
// its high-resolution box. In g.pdf the reference 9 0 R is passed over for the next literal array.
TEST_F(EpsFilesTest, BoundingBoxes) {
  std::string padding(1000000 - 50, ' ');   // puts a key across the first block's edge
  struct Case {
    const char *name, *file;
    std::string text;
    int found;
    float box[4];
  } cases[] = {
      {"plain", "a.eps", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 1 2 300 400\n", 1, {1, 2, 300, 400}},
      {"box before hi-res", "b.eps", "%%HiResBoundingBox: 0.5 0.5 9.5 9.5\r\n%%BoundingBox: 0 0 10 10\r\n", 1,
       {0, 0, 10, 10}},
      {"deferred box only", "c.eps", "%!PS-Adobe-3.0\n%%BoundingBox: (atend)\n%%Trailer\n%%BoundingBox: 0 0 5 5\n",
       0, {}},
      {"deferred, then hi-res", "d.ps", "%%BoundingBox: (atend)\n%%HiResBoundingBox: -1.5 +2 .5 4e1\n", 1,
       {-1.5f, 2, 0.5f, 40}},
      {"page box", "e.ps", "%%PageBoundingBox: 10 20 30 40\n", 1, {10, 20, 30, 40}},
      {"three numbers", "f.eps", "%%BoundingBox: 1 2 3\n4\n", 0, {}},
      {"pdf", "g.pdf", "%PDF-1.4\n2 0 obj << /MediaBox 9 0 R >>\n3 0 obj << /MediaBox [0 0 612 792] >>\n", 1,
       {0, 0, 612, 792}},
      {"pdf by its first bytes", "h.dat", "%pdf-1.7\n/MediaBox [ 10 20 30.5 40 ]\n", 1, {10, 20, 30.5f, 40}},
      {"pdf key across a block edge", "i.pdf", "%PDF-1.4\n" + padding + "/MediaBox [0 0 100 200]\n", 1,
       {0, 0, 100, 200}},
      {"no box", "j.ps", "%!PS\nshowpage\n", 0, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    float box[4] = {-9, -9, -9, -9};
    // A wrong return code ends the test here, so a box that was never filled is not compared.
    ASSERT_EQ(getBox(Write(c.file, c.text).c_str(), box), c.found);
    if (!c.found) continue;
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(box[i], c.box[i]);
  }
  float box[4];
  EXPECT_EQ(getBox(folder.File("missing.eps").c_str(), box), 0);
  EXPECT_EQ(getBox(NULL, box), 0);
  EXPECT_EQ(getBox(Write("k.eps", "%%BoundingBox: 0 0 1 1\n").c_str(), NULL), 0);
}

TEST_F(EpsFilesTest, ColourSpaceFromComments) {
  // The result is 1 for CMYK, which wins when both comments are present, 0 for RGB and -1 for
  // neither. The NUL case passes its length, 26, because a string built from the bare literal
  // would stop at the NUL.
  struct Case {
    const char *name;
    std::string text;
    int expected;
  } cases[] = {
      {"both", "%%RGBProcessColor\n%%CMYKProcessColor\n", 1},
      {"rgb", "%!PS\n%%RGBProcessColor\n", 0},
      {"neither", "%!PS\n", -1},
      {"after a NUL", std::string("%!PS\n\0%%CMYKProcessColor\n", 26), -1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(getColour(Write("c.eps", c.text).c_str()), c.expected);
  }
  EXPECT_EQ(getColour(folder.File("missing.eps").c_str()), -1);
  EXPECT_EQ(getColour(NULL), -1);
}

// The edit keeps the file's length: " EPSF-3.0" adds 9 bytes and the creator line gives up 9, so
// "%%Creator: a" shrinks from 12 characters to the 3 of "%..". The result is 1 when edited, 0 when
// the file is left as it was and -1 when there is no file.
TEST_F(EpsFilesTest, EpsFormatEdit) {
  struct Case {
    const char *name;
    std::string before, after;
    int expected;
  } cases[] = {
      {"edited", "%!PS-Adobe-3.0\r\n%%Title: x\r\n%%Creator: Someone\r\nbody\r\n",
       "%!PS-Adobe-3.0 EPSF-3.0\r\n%%Title: x\r\n%........\r\nbody\r\n", 1},
      {"already EPS", "%!PS-Adobe-3.0 EPSF-3.0\n%%Creator: a\n", "%!PS-Adobe-3.0 EPSF-3.0\n%%Creator: a\n", 0},
      {"no creator", "%!PS-Adobe-3.0\n%%Title: x\n", "%!PS-Adobe-3.0\n%%Title: x\n", 0},
      {"creator too far", "%!PS-Adobe-3.0\n" + std::string(1000, '%') + "\n%%Creator: a\n",
       "%!PS-Adobe-3.0\n" + std::string(1000, '%') + "\n%%Creator: a\n", 0},
      {"not PostScript", "%PDF-1.4\n%%Creator: a\n", "%PDF-1.4\n%%Creator: a\n", 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = Write("job.ps", c.before);
    EXPECT_EQ(setFormat(path.c_str()), c.expected);
    EXPECT_EQ(Read(path), c.after);
    // No .tmp file may remain beside the source, whether or not the edit took place.
    EXPECT_EQ(GetFileAttributesA((path + ".tmp").c_str()), INVALID_FILE_ATTRIBUTES);
  }
  // The rest of a large file comes along unchanged.
  std::string tail(300000, 'z');
  std::string path = Write("big.ps", "%!PS-Adobe-3.0\n%%Creator: a\n" + tail);
  EXPECT_EQ(setFormat(path.c_str()), 1);
  EXPECT_EQ(Read(path), "%!PS-Adobe-3.0 EPSF-3.0\n%..\n" + tail);
  EXPECT_EQ(setFormat(folder.File("missing.ps").c_str()), -1);
  EXPECT_EQ(setFormat(NULL), -1);
}

}  // namespace
