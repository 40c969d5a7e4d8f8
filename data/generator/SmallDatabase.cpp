#include "SampleData.h"
#include "TableWriter.h"

#include <sqlite3.h>

#include <stdexcept>

namespace datagen {

namespace {

// Codes the window tests look up by name, kept in every family that has them.
constexpr const char* KeptCodes =
    "'99211', '99212', '99213', '99214', '99215', '70016', '71010', '82947', '90485', "
    "'A4326', 'A4377', 'E0100', 'K0001'";

// Deletes every row of a table but the first `first` in key order, every `step`th row in stored order and
// the rows the condition `keep` names.
std::string trim(const std::string& table, const std::string& key, int first, int step, const std::string& keep)
{
    return "DELETE FROM " + table + " WHERE NOT (rowid IN (SELECT rowid FROM " + table + " ORDER BY " + key +
           " LIMIT " + std::to_string(first) + ") OR rowid % " + std::to_string(step) + " = 0 OR " + keep + ")";
}

}  // namespace

// The sample trimmed to a few rows per code family and per locality: the same schema, the same parameter
// row, sessions and small reference tables, so a started program behaves as on the sample, only faster.
void trimToSmall(sqlite3* db)
{
    const std::string codes = KeptCodes;
    exec(db, "BEGIN");
    // The OPPS rows of a few codes, for every locality.
    exec(db,
         "DELETE FROM DATAOPPSVIEW WHERE CODEMOD NOT IN (SELECT DISTINCT CODEMOD FROM DATAOPPSVIEW "
         "ORDER BY CODEMOD LIMIT 6) AND CPT NOT IN (" +
             codes + ")");
    exec(db, trim("DME", "HCPCS, Mod", 30, 100, "HCPCS IN (" + codes + ")"));
    exec(db, trim("LAB", "HCPCS", 30, 50, "HCPCS IN (" + codes + ")"));
    exec(db, trim("JCD", "HCPCS", 30, 30, "HCPCS IN (" + codes + ")"));
    exec(db, "DELETE FROM crosswalk WHERE \"HCPCS Code\" NOT IN (SELECT HCPCS FROM JCD)");
    exec(db, trim("ASC", "CODE", 30, 100, "CODE IN (" + codes + ")"));
    exec(db, "DELETE FROM ASCGROUPS WHERE CODE NOT IN (SELECT CODE FROM ASC)");
    exec(db, trim("DRG", "DRG", 30, 25, "0"));
    // The physician rows of every family code kept, as the sample has them.
    exec(db, trim("DATA0000", "CODEMOD", 30, 100,
                  "CPT IN (" + codes +
                      ") OR CODEMOD IN (SELECT CODEMOD FROM DATAOPPSVIEW) OR CPT IN (SELECT HCPCS "
                      "FROM DME UNION SELECT HCPCS FROM LAB UNION SELECT HCPCS FROM JCD UNION SELECT CODE FROM ASC)"));
    exec(db,
         "DELETE FROM ZPLC WHERE rowid NOT IN (SELECT rowid FROM (SELECT rowid, ROW_NUMBER() OVER "
         "(PARTITION BY CARRIER, LOCALITY ORDER BY ZIPCODE) AS n FROM ZPLC) WHERE n <= 3)");
    exec(db,
         "DELETE FROM specfreq WHERE rowid NOT IN (SELECT rowid FROM (SELECT rowid, ROW_NUMBER() OVER "
         "(PARTITION BY SPECDESC ORDER BY FirstOfHCPCS) AS n FROM specfreq) WHERE n <= 5)");
    exec(db, "COMMIT");
}

}  // namespace datagen
