/*
 * Table tests for OtaPresenter's pure mappings: button() turns a status number, version validity
 * and the view into an OtaButtonSpec, and chip() turns offer presence, status, validity and
 * offered version into the chip's text. A failing row prints its inputs.
 */
#include "manager/ota/ota_item.h"
#include "ui/ota/ota_presenter.h"

#include <gtest/gtest.h>

namespace stelo {
namespace {

using Kind = OtaButtonSpec::Kind;
using Action = OtaButtonSpec::Action;

TEST(OtaPresenterTest, ButtonByStatusVersionAndView) {
    struct Case {
        int status;
        bool valid;
        OtaView view;
        OtaButtonSpec expected;
    };
    // Specs shared by several rows. Progress kinds carry a fifth value, -1 while downloading or
    // paused and 1 once the install is offered; the fourth field is true only on rows that offer a
    // download or an install.
    const OtaButtonSpec check{Kind::check, "Check for Updates", Action::check, false};
    const OtaButtonSpec none{};
    const OtaButtonSpec downloading{Kind::progress, "", Action::pause, false, -1};
    const OtaButtonSpec paused{Kind::progress, "Continue", Action::download, false, -1};
    const OtaButtonSpec installing{Kind::installing, "Installing…", Action::none, false};
    // Validity changes only the dialog's labels: with an invalid version, status 1 reads "Download
    // and Install" and status 4 "Install", while the bar keeps "Download Update" and "Install
    // Update". Statuses 0, 6 and 9 give the dialog the check button; 0 and 6 give the bar none.
    const QList<Case> cases{
        {0, true, OtaView::dialog, check},
        {0, true, OtaView::bar, none},
        {6, false, OtaView::dialog, check},
        {6, true, OtaView::bar, none},
        {9, true, OtaView::dialog, check},
        {1, true, OtaView::dialog, {Kind::plain, "Download Update", Action::download, true}},
        {1, false, OtaView::dialog, {Kind::plain, "Download and Install", Action::download, true}},
        {1, false, OtaView::bar, {Kind::plain, "Download Update", Action::download, true}},
        {2, true, OtaView::dialog, downloading},
        {2, false, OtaView::bar, downloading},
        {3, true, OtaView::dialog, paused},
        {3, true, OtaView::bar, paused},
        {4, true, OtaView::dialog, {Kind::progress, "Install Update", Action::install, true, 1}},
        {4, false, OtaView::dialog, {Kind::progress, "Install", Action::install, true, 1}},
        {4, false, OtaView::bar, {Kind::progress, "Install Update", Action::install, true, 1}},
        {5, true, OtaView::dialog, installing},
        {5, true, OtaView::bar, installing},
    };
    for (const Case &c : cases) {
        const OtaButtonSpec got = OtaPresenter::button(c.status, c.valid, c.view);
        EXPECT_EQ(got, c.expected) << "status " << c.status << " valid " << c.valid << " bar "
                                   << (c.view == OtaView::bar) << ": " << got.text.toStdString();
    }
}

TEST(OtaPresenterTest, ChipSaysWhatTheOfferWouldDo) {
    struct Case {
        bool hasOffer;
        int status;
        bool valid;
        QString version;
        QString expected;
    };
    // Without an offer only validity matters: "Latest" or "No version available". Status 0 reads
    // "Latest" even with an offer, and status 2 with an empty version gives "Updatable " with its
    // trailing space.
    const QList<Case> cases{
        {true, 1, true, "1.2.0.0", "Updatable 1.2.0.0"},
        {true, 4, false, "1.2.0.0", "Installable 1.2.0.0"},
        {true, 2, true, "", "Updatable "},
        {true, 0, true, "1.2.0.0", "Latest"},
        {true, 6, false, "1.2.0.0", "No version available"},
        {false, 1, true, "", "Latest"},
        {false, 0, false, "", "No version available"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(OtaPresenter::chip(c.hasOffer, c.status, c.valid, c.version), c.expected)
            << c.hasOffer << " " << c.status << " " << c.valid;
    }
    // Empty, null and "0" are invalid versions; a four-part version is valid.
    EXPECT_FALSE(OtaPresenter::isValidVersion(""));
    EXPECT_FALSE(OtaPresenter::isValidVersion("0"));
    EXPECT_FALSE(OtaPresenter::isValidVersion(QString()));
    EXPECT_TRUE(OtaPresenter::isValidVersion("1.0.0.1"));
}

} // namespace
} // namespace stelo
