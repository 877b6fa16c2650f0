#include "command_line.h"

#include <gtest/gtest.h>

namespace halvex::host {
namespace {

TEST(CommandLine, ArgumentsAreStrictUtf8) {
    const char* argv[] = {"halvex", "de.halvex.praxis://login-callback?code=1", "Müller", "bad\xff\xfe", "", "\xed\xa0\x80"};
    const QStringList args = argumentsFromArgv(6, argv);
    EXPECT_EQ(args, (QStringList{u"de.halvex.praxis://login-callback?code=1"_qs, u"Müller"_qs, u""_qs, u""_qs, u""_qs}));
    EXPECT_TRUE(argumentsFromArgv(1, argv).isEmpty());
}

TEST(CommandLine, OnlyOneLinkArgumentIsHandedOver) {
    struct Case {
        QStringList args;
        bool handOff;
    };
    const std::vector<Case> cases = {
        {{u"de.halvex.praxis://login-callback"_qs}, true},
        {{u"de.halvex.praxis://"_qs}, true},
        {{u"De.Halvex.Praxis://login-callback"_qs}, false},
        {{u"de.halvex.praxis:login-callback"_qs}, false},
        {{u"de.halvex.praxis://login-callback"_qs, u"--exit-after-start"_qs}, false},
        {{}, false},
        {{u"--exit-after-start"_qs}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        EXPECT_EQ(handOffLink(c.args).has_value(), c.handOff);
    }
}

}  // namespace
}  // namespace halvex::host
