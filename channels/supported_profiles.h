#pragma once

#include <QByteArray>
#include <QDomDocument>
#include <QDomElement>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <stdexcept>
#include <vector>

// Raised when a choice-list position names no catalogue entry; the views catch it
// and tell the user that no EEP is selected.
class EProfileIndexError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Raised when an embedded resource cannot be found or is empty; the program cannot
// run without its profile catalogue.
class EResourceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The EnOcean profiles (RORG, FUNC, TYPE) a user can pick, their titles and icon
// indexes, as one XML document:
//   root / rorg (number, title, ico) / func (number, title, ico) / type (number, title, ico)
// This class is the Rx catalogue, read from the embedded resource; the Tx catalogue
// derives from it and builds the same structure in code.
//
// Entries are addressed by their position among their siblings (the choice lists'
// index) or by their number text, two upper-case hexadecimal digits compared exactly.
class TSupportedProfiles {
public:
    // Builds the Rx catalogue from the resource; raises EResourceError without it.
    TSupportedProfiles();
    virtual ~TSupportedProfiles();

    TSupportedProfiles(const TSupportedProfiles&) = delete;
    TSupportedProfiles& operator=(const TSupportedProfiles&) = delete;

    QDomElement AddRorg(const QString& number, const QString& title);
    QDomElement AddFunc(QDomElement rorg, const QString& number, const QString& title);
    QDomElement AddType(QDomElement func, int ico, const QString& title, const QString& number);

    // Lines "0x<number>: <title>" for the choice lists; the list is cleared first and
    // stays empty for an index that names no entry.
    void ListRorgs(QStringList& list);
    // Also remembers this RORG as the current one (none for a bad index).
    void ListFuncs(int rorgIndex, QStringList& list);
    // The FUNC within the current RORG; remembered as the current FUNC.
    void ListTypes(int funcIndex, QStringList& list);

    // The number text of a chosen entry as an integer; EProfileIndexError for an
    // index that names no entry.
    int RorgNumber(int rorgIndex) const;
    int FuncNumber(int rorgIndex, int funcIndex) const;
    int TypeNumber(int rorgIndex, int funcIndex, int typeIndex) const;

    // The position of the first entry with these numbers, -1 when the entry or any
    // of its parents is not in the catalogue.
    int RorgIndex(quint8 rorg) const;
    int FuncIndex(quint8 rorg, quint8 func) const;
    int TypeIndex(quint8 rorg, quint8 func, quint8 type) const;

    // Icon indexes in the device-type image list; -1 for no icon, for an index or
    // number text that names no entry, and for an "ico" that is not an integer.
    int TypeIco(int rorgIndex, int funcIndex, int typeIndex) const;
    int RorgIco(int rorgIndex) const;
    int IcoOfRorg(const QString& rorgNumber) const;
    int IcoOfProfile(const QString& rorg, const QString& func, const QString& type) const;

    const QDomDocument& Document() const;

protected:
    // For a catalogue that builds its own document: leaves the document empty.
    explicit TSupportedProfiles(bool buildFromResource);

    // Fills the document. A constructor only reaches its own class's Build, so each
    // class's constructor calls the one it means.
    virtual void Build();

    // Starts an empty document with this root element, for AddRorg to fill.
    void CreateRoot(const QString& rootName);

private:
    QDomElement RorgAt(int rorgIndex) const;
    QDomElement FuncAt(int rorgIndex, int funcIndex) const;
    QDomElement TypeAt(int rorgIndex, int funcIndex, int typeIndex) const;

    QDomDocument m_document;
    QDomElement m_currentRorg;
    QDomElement m_currentFunc;
};

// The two catalogues of the run, built on first use.
TSupportedProfiles& SupportedProfilesRx();
class TSupportedProfilesTx;
TSupportedProfilesTx& SupportedProfilesTx();

// The bytes of an embedded resource, unchanged. Names and types compare without
// regard to case. Raises EResourceError when it is missing or empty.
QByteArray LoadResourceText(const QString& name, const QString& type);

// One TYPE entry of a catalogue with everything above it, for printing a whole
// catalogue.
struct ProfileEntry {
    quint8 Rorg = 0;
    quint8 Func = 0;
    quint8 Type = 0;
    QString RorgTitle;
    QString FuncTitle;
    QString TypeTitle;
    int TypeIco = -1;
};

// Every TYPE entry of the catalogue in catalogue order.
std::vector<ProfileEntry> TypeEntries(const TSupportedProfiles& catalogue);
