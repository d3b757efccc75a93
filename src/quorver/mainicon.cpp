// The program's icon "MAINICON": one 32 x 32 picture in 16 colours (a news page), kept as
// XPM text and registered among the program's resources.
#include <cstring>

#include "forms/stream/resources.h"

namespace {

// Adjacent literals join into one null-terminated text. Its header "32 32 16 1" gives width,
// height, number of colours and characters per pixel, so exactly 16 colour lines and then 32 rows
// of 32 characters must follow. A colour added to the list means raising the 16 as well, or the
// first picture row would be read at the wrong place.
const char kMainIcon[] =
    "/* XPM */\n"
    "static char *mainicon[] = {\n"
    "\"32 32 16 1\",\n"
    "\". c None\",\n"
    "\"k c #000000\",\n"
    "\"w c #FFFFFF\",\n"
    "\"g c #808080\",\n"
    "\"s c #C0C0C0\",\n"
    "\"r c #800000\",\n"
    "\"R c #FF0000\",\n"
    "\"b c #000080\",\n"
    "\"B c #0000FF\",\n"
    "\"y c #FFFF00\",\n"
    "\"o c #808000\",\n"
    "\"G c #008000\",\n"
    "\"l c #00FF00\",\n"
    "\"t c #008080\",\n"
    "\"c c #00FFFF\",\n"
    "\"m c #800080\",\n"
    "\"................................\",\n"
    "\"................................\",\n"
    "\"................................\",\n"
    "\"....kkkkkkkkkkkkkkkkkkkkkkk.....\",\n"
    "\"....kwwwwwwwwwwwwwwwwwwwwwkg....\",\n"
    "\"....kwwwwwwwwwwwwwwwwwwwwwkg....\",\n"
    "\"....kwwRRRRRRRRRRRRRRRRRwwkg....\",\n"
    "\"....kwwRRRRRRRRRRRRRRRRRwwkg....\",\n"
    "\"....kwwRRRRRRRRRRRRRRRRRwwkg....\",\n"
    "\"....kwwwwwwwwwwwwwwwwwwwwwkg....\",\n"
    "\"....kwwwwwwwwwwwwwwwwwwwwwkg....\",\n"
    "\"....kwwBBBBBBBwwggggggggwwkg....\",\n"
    "\"....kwwBBBByyBwwwwwwwwwwwwkg....\",\n"
    "\"....kwwBBBByyBwwggggggggwwkg....\",\n"
    "\"....kwwBBBBBBBwwwwwwwwwwwwkg....\",\n"
    "\"....kwwGGGGGGGwwggggggggwwkg....\",\n"
    "\"....kwwGGGGGGGwwwwwwwwwwwwkg....\",\n"
    "\"....kwwGGGGGGGwwggggggggwwkg....\",\n"
    "\"....kwwwwwwwwwwwwwwwwwwwwwkg....\",\n"
    "\"....kwwwwwwwwwwwwwwwwwwwwwkg....\",\n"
    "\"....kwwgggggggggggggggggwwkb....\",\n"
    "\"....kwwwwwwwwwwwwwwwwwwwwwkb....\",\n"
    "\"....kwwssssssssssssssssswwkgb...\",\n"
    "\"....kwwwwwwwwwwwwwwwwwwwwwkgb...\",\n"
    "\"....kwwgggggggggggggggggwwkg.b..\",\n"
    "\"....kwwwwwwwwwwwwwwwwwwwwwkg.b..\",\n"
    "\"....kwwssssssssssswwwwwwwwkg..b.\",\n"
    "\"....kwwwwwwwwwwwwwwwwwwwwwkg....\",\n"
    "\"....kwwwwwwwwwwwwwwwwwwwwwkg....\",\n"
    "\"....kkkkkkkkkkkkkkkkkkkkkkkg....\",\n"
    "\".....ggggggggggggggggggggggg....\",\n"
    "\"................................\"\n"
    "};\n";

// The static object below runs this constructor before the main block, so the icon is registered
// by the time the application is initialised.
struct Registrar {
    Registrar() {
        // The array has static storage, so the pointer stays valid for the whole run. strlen
        // leaves the closing null out of the registered size.
        forms::RegisterResource("MAINICON", reinterpret_cast<const std::uint8_t*>(kMainIcon),
                                std::strlen(kMainIcon));
    }
} registrar;

}  // namespace

// Counterpart of QUORVER_USE_RESOURCE(MAINICON) in main.cpp; both must use the same name.
QUORVER_RESOURCE_ANCHOR(MAINICON);
