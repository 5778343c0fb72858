/*
 * A fixed table of manufacturer IDs and names, handed out whole through Manufacturers and searched
 * by LookupManufacturerName. Rows are in non-decreasing ID order, some IDs in the range are
 * absent, and the names are narrow literals.
 */
#include "channels/strings_formatting.h"

#include <array>

namespace StringsFormatting {

namespace {

// Two IDs appear twice; look-ups take the first row.
constexpr std::array<TManufacturer, 88> Table = {{
    {0x001, "Peha"},
    {0x002, "Thermokon"},
    {0x003, "Servodan"},
    {0x004, "EchoFlex Solutions"},
    {0x005, "Omnio AG"},
    {0x006, "Hardmeier electronics"},
    {0x007, "Regulvar Inc"},
    {0x008, "Ad Hoc Electronics"},
    {0x009, "Distech Controls"},
    {0x00A, "Kieback + Peter"},
    {0x00B, "EnOcean GmbH"},
    {0x00C, "Probare, ViCOS GmbH"},
    {0x00D, "Eltako"},
    {0x00E, "Leviton"},
    {0x00F, "Honeywell"},
    {0x010, "Spartan Peripheral Devices"},
    {0x011, "Siemens"},
    {0x012, "T-Mac"},
    {0x013, "Reliable Controls Corporation"},
    {0x014, "Elsner Elektronik GmbH"},
    {0x015, "Diehl Controls"},
    {0x016, "BSC Computer"},
    {0x017, "S+S Regeltechnik GmbH"},
    {0x018, "ZENO Controls, LLC"},
    {0x019, "Intesis Software SL"},
    {0x01A, "Viessmann"},
    {0x01B, "Lutuo Technology"},
    {0x01C, "Schneider Electric"},
    {0x01D, "Sauter"},
    {0x01E, "Boot-Up"},
    {0x01F, "Osram Sylvania"},
    {0x020, "Unotech"},
    {0x021, "Delta Controls Inc."},
    {0x022, "Unitronic AG"},
    {0x023, "NanoSense"},
    {0x024, "The S4 Group"},
    {0x025, "MSR Solutions GmbH"},
    {0x026, "GE"},
    {0x027, "Maico"},
    {0x028, "Ruskin Company"},
    {0x029, "Magnum Energy Solutions"},
    {0x02A, "KMC Controls"},
    {0x02B, "Ecologix Controls"},
    {0x02C, "Trio2Sys"},
    {0x02D, "Afriso-Euro-Index"},
    {0x030, "NEC Access Technica Ltd."},
    {0x031, "ITEC Corporation"},
    {0x032, "SIMICX Co. Ltd."},
    {0x034, "EUROtronic Technology GmbH"},
    {0x035, "ART Japan Co. Ltd."},
    {0x036, "TIANSU Automation Control System Co. Ltd."},
    {0x038, "Gruppo Giordano, Idea s.p.a."},
    {0x039, "alphaEOS AG"},
    {0x03A, "TAG technologies, France"},
    {0x03B, "Wattstopper"},
    {0x03C, "Pressac Communications Ltd."},
    {0x03E, "GIGA-concept, France"},
    {0x03F, "Sensortec AG, Switzerland"},
    {0x040, "Jaeger Direkt, Germany"},
    {0x041, "Air System Components Inc., USA"},
    {0x042, "ERMINE Corp."},
    {0x043, "SODA GmbH"},
    {0x044, "EKE-Automation Oy"},
    {0x045, "Holter  Regelarmaturen  GmbH CO. KG"},
    {0x046, "ID-RF"},
    {0x047, "DEUTA Controls GmbH"},
    {0x048, "Ewattch"},
    {0x049, "Micropelt GmbH"},
    {0x04A, "Caleffi Spa."},
    {0x04B, "Digital Concepts GmbH"},
    {0x04C, "Emerson Climate Technologies"},
    {0x04D, "ADEE electronic"},
    {0x04E, "ALTECON srl"},
    {0x04F, "Nanjing  Putian elecommunications Co."},
    {0x050, "Terralux"},
    {0x051, "menred"},
    {0x051, "iEXERGY GmbH"},
    {0x053, "Oventrop GmbH Co. KG"},
    {0x054, "Building  Automation  Products"},
    {0x055, "Functional Devices, Inc."},
    {0x056, "OGGA"},
    {0x057, "itho daalderop"},
    {0x058, "Resol"},
    {0x059, "Advanced Devices"},
    {0x05A, "Autani LLC."},
    {0x05B, "Dr. Riedel GmbH"},
    {0x05B, "HOPPE Holding AG"},
    {0x7FF, "Multi user Manufacturer ID"},
}};

}  // namespace

// The span covers all 88 rows, duplicates included, so a caller listing it sees both names of each
// repeated ID.
std::span<const TManufacturer> Manufacturers() { return Table; }

// A linear scan comparing exact IDs. There is no range check, so an id with no row, such as one
// above 0x7FF, simply matches nothing.
QString LookupManufacturerName(quint32 id) {
    for (const TManufacturer& row : Table) {
        // The first match returns, so for 0x051 and for 0x05B the second row's name is never
        // returned here.
        if (row.Id == id) {
            // Names are read as Latin-1, with their doubled spaces kept as written.
            return QString::fromLatin1(row.Name);
        }
    }
    // An unknown ID, such as the 9999 a new record holds until a manufacturer is set, gives a null
    // QString.
    return QString();
}

}  // namespace StringsFormatting
