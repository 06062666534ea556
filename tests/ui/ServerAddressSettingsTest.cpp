// The settings window's server address when it holds a user name or password: refused as typed, and
// said when the preferences already held one.
#include <QLabel>

#include "ui/SettingsViewFixture.h"

using namespace quillet;
using namespace quillet::test;

namespace {

using ServerAddressSettingsTest = SettingsViewFixture;

TEST_F(ServerAddressSettingsTest, AnAddressWithAUserNameOrPasswordIsRefusedAndOneSavedIsSaid) {
    auto view = makeView();
    enter(child<QLineEdit>(view.get(), "endpointField"),
          QStringLiteral("https://me:sk-1@gateway.example/v1"));
    EXPECT_EQ(child<QLabel>(view.get(), "endpointError")->text(),
              "Put the key in the API key field, not in the address.");
    EXPECT_EQ(store.apiBaseURL(), "https://api.openai.com");

    defaults.values["apiBaseURL"] = QStringLiteral("https://me:sk-1@gateway.example/v1");
    SettingsStore saved(defaults, secrets, autostart, log, scheduler);
    SettingsView settings(saved, checker.validator(), {});
    auto* field = child<QLineEdit>(&settings, "endpointField");
    auto* said = child<QLabel>(&settings, "endpointError");
    EXPECT_EQ(field->text(), "https://gateway.example/v1");
    EXPECT_FALSE(said->isHidden());
    EXPECT_THAT(said->text().toStdString(),
                testing::StartsWith("The saved address held a user name or password"));
    enter(field, field->text());
    EXPECT_TRUE(said->isHidden()) << "entered again, it is stored without them";
    EXPECT_EQ(defaults.values["apiBaseURL"].toString(), "https://gateway.example/v1");
}

}  // namespace
