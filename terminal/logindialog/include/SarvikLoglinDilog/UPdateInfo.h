#pragma once

#include <QString>

// The update offer, filled by the start-up sequence from the version check.
struct UPdateInfo {
    bool forced = false;  // "force_updateversion" 2: no later button
    QString url;          // "download_url"
    QString text;         // "upgrade_documents"
    QString version;      // "verion_name"
    QString checksum;     // "apk_md5", hexadecimal
};
