/*
 * Keeps three combo boxes in step with one profile catalogue: choosing a RORG relists its FUNCs
 * and TYPEs, and choosing a FUNC relists its TYPEs. Every such change refreshes the three tooltips
 * and emits Chosen. Select and SelectRorg set the lists in code with their signals blocked, so
 * they relist the lists below themselves and emit nothing. The chosen positions are turned back
 * into profile codes and picture indexes only through the catalogue.
 */
#include "app/profile_choice.h"

#include "app/choice_lists.h"
#include "channels/rx_sensor.h"
#include "channels/supported_profiles.h"

#include <QComboBox>

namespace {

QComboBox* ProfileList(const QString& name, const QString& accessible, QWidget* parent) {
    auto* list = new QComboBox(parent);
    list->setObjectName(name);
    list->setAccessibleName(accessible);
    // At most 24 entries show before the dropdown scrolls.
    list->setMaxVisibleItems(24);
    // Wide enough for most titles whole; the rest shows in the tooltip.
    list->setMinimumWidth(list->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 36);
    return list;
}

}  // namespace

// A TYPE change has no list below it, so it only refreshes the tooltips and tells listeners.
ProfileChoice::ProfileChoice(TSupportedProfiles& profiles, QWidget* parent)
    : QObject(parent),
      catalogue(profiles),
      rorg(ProfileList(QStringLiteral("CB_RORG"), QStringLiteral("RORG"), parent)),
      func(ProfileList(QStringLiteral("CB_FUNC"), QStringLiteral("FUNC"), parent)),
      type(ProfileList(QStringLiteral("CB_TYPE"), QStringLiteral("TYPE"), parent)) {
    connect(rorg, &QComboBox::currentIndexChanged, this, &ProfileChoice::RorgChosen);
    connect(func, &QComboBox::currentIndexChanged, this, &ProfileChoice::FuncChosen);
    connect(type, &QComboBox::currentIndexChanged, this, [this] {
        ShowWholeChoice();
        emit Chosen();
    });
}

// The order matters: the FUNCs are listed for the RORG just chosen, and the TYPEs for the FUNC
// chosen after that.
void ProfileChoice::Fill() {
    QStringList entries;
    catalogue.ListRorgs(entries);
    ChoiceLists::Fill(rorg, entries);
    ListFuncs();
    ListTypes();
    ShowWholeChoice();
}

void ProfileChoice::RorgChosen() {
    ListFuncs();
    ListTypes();
    ShowWholeChoice();
    emit Chosen();
}

void ProfileChoice::FuncChosen() {
    ListTypes();
    ShowWholeChoice();
    emit Chosen();
}

// With no RORG chosen the catalogue is asked with position -1.
void ProfileChoice::ListFuncs() {
    QStringList entries;
    catalogue.ListFuncs(rorg->currentIndex(), entries);
    ChoiceLists::Fill(func, entries);
}

void ProfileChoice::ListTypes() {
    QStringList entries;
    // The catalogue lists the TYPEs of its current RORG: make it the one chosen here.
    catalogue.ListFuncs(rorg->currentIndex(), entries);
    entries.clear();
    catalogue.ListTypes(func->currentIndex(), entries);
    ChoiceLists::Fill(type, entries);
}

void ProfileChoice::ShowWholeChoice() {
    for (QComboBox* list : {rorg, func, type})
        ChoiceLists::ShowWholeChoice(list);
}

void ProfileChoice::Select(quint8 rorgCode, quint8 funcCode, quint8 typeCode) {
    // The blockers keep RorgChosen and FuncChosen from relisting while the positions are set, and
    // keep Chosen from being emitted.
    const QSignalBlocker quietRorg(rorg), quietFunc(func), quietType(type);
    rorg->setCurrentIndex(catalogue.RorgIndex(rorgCode));
    // The FUNCs must be relisted for the new RORG before a FUNC position is set, and the TYPEs
    // likewise, or the positions would point into the old lists.
    ListFuncs();
    func->setCurrentIndex(catalogue.FuncIndex(rorgCode, funcCode));
    ListTypes();
    type->setCurrentIndex(catalogue.TypeIndex(rorgCode, funcCode, typeCode));
    ShowWholeChoice();
}

void ProfileChoice::SelectRorg(quint8 rorgCode) {
    const QSignalBlocker quietRorg(rorg), quietFunc(func), quietType(type);
    rorg->setCurrentIndex(catalogue.RorgIndex(rorgCode));
    ListFuncs();
    ListTypes();
    // The lists hold their entries, but position -1 leaves them without a choice, so Complete is
    // false until the user picks.
    func->setCurrentIndex(-1);
    type->setCurrentIndex(-1);
    ShowWholeChoice();
}

bool ProfileChoice::Complete() const {
    // Position -1 is a list with no choice.
    return rorg->currentIndex() >= 0 && func->currentIndex() >= 0 && type->currentIndex() >= 0;
}

void ProfileChoice::WriteTo(TRxEnOcSensor& record) const {
    const int r = rorg->currentIndex();
    const int f = func->currentIndex();
    const int t = type->currentIndex();
    // Each code is found by the positions of the lists above it as well as its own, and is
    // narrowed to one byte.
    record.SetRorg(static_cast<quint8>(catalogue.RorgNumber(r)));
    record.SetFunc(static_cast<quint8>(catalogue.FuncNumber(r, f)));
    record.SetType(static_cast<quint8>(catalogue.TypeNumber(r, f, t)));
}

int ProfileChoice::PictureIndex(bool orRorg) const {
    const int ico =
        catalogue.TypeIco(rorg->currentIndex(), func->currentIndex(), type->currentIndex());
    // If the TYPE has no picture (-1) and orRorg is set, the RORG's picture is used instead;
    // without orRorg the -1 is returned as it is.
    return ico < 0 && orRorg ? catalogue.RorgIco(rorg->currentIndex()) : ico;
}
