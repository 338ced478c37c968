// Writes the seed corpora of the fuzz targets into the given folder (one
// subfolder a target), made from plain values by the tests' byte builders,
// byte for byte the same on every run.
#include "PngTestFiles.h"
#include "support/M3GScenes.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

typedef std::vector<unsigned char> Bytes;

// Set once in main, before the first write.
std::string root;

// Creates the target's folder if it is not there yet. An existing file is truncated, so no old
// tail survives, and binary mode keeps line ends as they are given.
void write(const std::string& target, const std::string& name, const Bytes& bytes) {
    std::filesystem::create_directories(root + "/" + target);
    std::ofstream out(root + "/" + target + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The section target takes its mode from the first byte, so 1 makes the rest plain object data and
// 2 makes it data for a zlib section.
Bytes withMode(unsigned char mode, const Bytes& bytes) {
    Bytes out;
    out.reserve(bytes.size() + 1);
    out.push_back(mode);
    for (unsigned char byte : bytes)
        out.push_back(byte);
    return out;
}

// The terminating zero is left out: "ab" gives two bytes.
Bytes text(const char* s) {
    return Bytes(s, s + std::string(s).size());
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds <corpus folder>\n");
        return 2;
    }
    root = argv[1];

    // The four images differ in colour type, cover bit depths 4, 8 and 16, and include one
    // interlaced file.
    struct Png {
        const char* name;
        int colorType;
        int bitDepth;
        bool interlaced;
    } pngs[] = {{"rgba.png", PNG_COLOR_TYPE_RGBA, 8, false},
                {"rgb-interlaced.png", PNG_COLOR_TYPE_RGB, 8, true},
                {"palette.png", PNG_COLOR_TYPE_PALETTE, 4, false},
                {"grey16.png", PNG_COLOR_TYPE_GRAY, 16, false}};
    for (const Png& png : pngs)
        write("loader_front", png.name,
              png_test::encodePng(png_test::patternImage(png.colorType, png.bitDepth, 5, 3, png.interlaced)));

    // Each scene gives three seeds: one named "cube" would become cube.m3g for the loader front,
    // and cube-plain and cube-zlib for the section target.
    for (const movra_test::M3GScenes::Scene& scene : movra_test::M3GScenes::all()) {
        write("loader_front", scene.name + ".m3g", scene.file.build());
        // The section target: the chunks alone, as plain and as zlib object data.
        Bytes chunks = scene.file.objectData();
        write("m3g_sections", scene.name + "-plain", withMode(1, chunks));
        // The chunks are stored uncompressed here too; the target compresses them itself when it
        // sees mode 2.
        write("m3g_sections", scene.name + "-zlib", withMode(2, chunks));
    }

    write("xml_glue", "level.xml",
          text("<?xml version=\"1.0\" ?>\n<level number=\"3\" theme=\"1\">\n    <times gold=\"20000\" "
               "silver=\"25000\" "
               "bronze=\"30000\" record=\"0\" />\n    <bones golden=\"3\" collected=\"010\" />\n    <light "
               "direction=\"0.577 -0.577 0.577\" />\n</level>\n"));
    // Mixes the line ends \r\n, \r and \n, has a comment, and lacks the XML declaration that the
    // level seed has.
    write("xml_glue", "font.xml",
          text("<font size=\"32\">\r\n<char id=\"65\" x=\"0\" y=\"0\" width=\"20\" height=\"30\" />\r<char "
               "id=\"66\" "
               "x=\"20\" y=\"0\" width=\"18\" height=\"30\"/>\n<!-- comment -->\n</font>"));
    // Covers named entities, a decimal and a hexadecimal character reference (A and B), single
    // quotes, and a CDATA section with a bare < inside.
    write("xml_glue", "entities.xml", text("<a b='&amp;&lt;&#65;&#x42;'>t<![CDATA[x<y]]><c/></a>"));
    return 0;
}
