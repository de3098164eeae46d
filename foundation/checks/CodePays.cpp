/*
 * Compares the upper-case form of a country code with a short fixed list, which also holds MC
 * (Monaco); "FR " with its blank matches nothing.
 */
#include "foundation/checks/CodePays.h"

#include "foundation/runtime/SysUtils.h"

namespace {

const char16_t* const CodesPaysFrance[] = {u"FR", u"GP", u"BL", u"MF", u"MQ", u"GF", u"RE",
                                           u"PM", u"YT", u"WF", u"PF", u"NC", u"MC"};

} // namespace

bool EstPaysFrance(const QString& Code)
{
    if (Code.isEmpty())
        return true;
    const QString code = UpperCase(Code);
    for (const char16_t* francais : CodesPaysFrance)
        if (code == QStringView(francais))
            return true;
    return false;
}
