#pragma once

#include <QObject>

class QComboBox;
class QWidget;
class TRxEnOcSensor;
class TSupportedProfiles;

// The RORG, FUNC and TYPE lists of a channel panel, one catalogue's profiles: a RORG
// chosen lists its FUNCs, a FUNC its TYPEs, each list on its first entry. The chosen
// entries are there whole as tooltips.
class ProfileChoice : public QObject {
    Q_OBJECT
public:
    // The lists are made as children of `parent`, named CB_RORG, CB_FUNC and CB_TYPE.
    ProfileChoice(TSupportedProfiles& catalogue, QWidget* parent);

    QComboBox* Rorg() const { return rorg; }
    QComboBox* Func() const { return func; }
    QComboBox* Type() const { return type; }

    // Every RORG, the first chosen, and what it lists.
    void Fill();
    // Positions of the codes in the three lists; a code not in the catalogue leaves its
    // list empty. Nobody is told: the caller shows the choice itself.
    void Select(quint8 rorgCode, quint8 funcCode, quint8 typeCode);
    // The RORG alone, its FUNCs listed but none chosen, nor any TYPE.
    void SelectRorg(quint8 rorgCode);
    // All three lists have a choice.
    bool Complete() const;
    // The chosen profile into the record; throws when a list has no choice.
    void WriteTo(TRxEnOcSensor& record) const;
    // The catalogue's picture of the chosen TYPE, or -1; with `orRorg` the RORG's when
    // the TYPE has none.
    int PictureIndex(bool orRorg) const;

signals:
    // A list's choice changed and the lists below it follow it.
    void Chosen();

private:
    void RorgChosen();
    void FuncChosen();
    void ListFuncs();
    void ListTypes();
    void ShowWholeChoice();

    TSupportedProfiles& catalogue;
    QComboBox* rorg;
    QComboBox* func;
    QComboBox* type;
};
