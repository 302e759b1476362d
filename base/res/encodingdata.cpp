#include "base/res/encodingdata.h"

#include "base/res/strings.h"

namespace {

// Twenty lines separated by carriage return and line feed, none after the
// last: each a starting code and the glyph names of the codes from it on,
// in the form of a PostScript encoding-differences array.
constexpr char kEncodingDifferences[] =
    "145/quoteleft/quoteright/quotedblleft/quotedblright/bullet/endash\r\n"
    "151/emdash/ring\r\n"
    "164/currency\r\n"
    "166/brokenbar\r\n"
    "168/dieresis\r\n"
    "169/copyright\r\n"
    "170/ordfeminine\r\n"
    "172/logicalnot/minus/registered/macron/degree/plusminus/twosuperior\r\n"
    "179/threesuperior/acute/mu\r\n"
    "183/periodcentered/cedilla/onesuperior/ordmasculine\r\n"
    "188/onequarter/onehalf/threequarters\r\n"
    "192/Agrave/Aacute/Acircumflex/Atilde/Adieresis/Aring/AE/Ccedilla\r\n"
    "200/Egrave/Eacute/Ecircumflex/Edieresis/Igrave/Iacute/Icircumflex\r\n"
    "207/Idieresis/Eth/Ntilde/Ograve/Oacute/Ocircumflex/Otilde/Odieresis\r\n"
    "215/multiply/Oslash/Ugrave/Uacute/Ucircumflex/Udieresis/Yacute\r\n"
    "222/Thorn/germandbls/agrave/aacute/acircumflex/atilde/adieresis\r\n"
    "229/aring/ae/ccedilla/egrave/eacute/ecircumflex/edieresis/igrave\r\n"
    "237/iacute/icircumflex/idieresis/eth/ntilde/ograve/oacute/ocircumflex\r\n"
    "245/otilde/odieresis/divide/oslash/ugrave/uacute/ucircumflex\r\n"
    "252/udieresis/yacute/thorn/ydieresis";
// The resource is the text without a terminating zero.
constexpr DWORD kEncodingDifferencesBytes = sizeof kEncodingDifferences - 1;
static_assert(kEncodingDifferencesBytes == 913);

bool registered = false;

}  // namespace

void RegisterDataResources() {
  if (registered) return;
  const ResourceEntry entries[] = {
      {RT_RCDATA, MAKEINTRESOURCE(IDR_ENCODING_DIFFERENCES), kEncodingDifferences, kEncodingDifferencesBytes},
  };
  KernelRegisterResources(AppInstance, entries, 1);
  registered = true;
}
