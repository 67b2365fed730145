#pragma once

#include "AppParams.h"
#include "CUtil.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace testsupport {

// Puts the process's settings record and the settings file back as it found
// them when it goes out of scope, also when an assertion ended the test
// early. A fixture member, so the next test (in any order, on repeat) starts
// from the same settings: the main window saves the file and drops the
// record when it closes, and the next one loads the file again.
class ScopedParams {
public:
    ScopedParams()
        : saved(AppParams::Instance()->ToJson()),
          logDir(AppParams::Instance()->m_log_dir),
          eventDir(AppParams::Instance()->m_event_dir),
          dataDir(AppParams::Instance()->m_data_dir),
          dacMax(AppParams::Instance()->m_dac_max),
          dacMin(AppParams::Instance()->m_dac_min),
          detectedPolarity(AppParams::Instance()->m_detected_polarity.load()) {
        std::ifstream in(FilePath(), std::ios::binary);
        fileExisted = in.good();
        if (fileExisted) fileBytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ~ScopedParams() {
        if (fileExisted)
            std::ofstream(FilePath(), std::ios::binary | std::ios::trunc) << fileBytes;
        else
            std::remove(FilePath().c_str());
        AppParams* p = AppParams::Instance();
        p->FromJson(saved);
        p->m_log_dir = logDir;
        p->m_event_dir = eventDir;
        p->m_data_dir = dataDir;
        p->m_dac_max = dacMax;
        p->m_dac_min = dacMin;
        p->m_detected_polarity = detectedPolarity;
    }
    ScopedParams(const ScopedParams&) = delete;
    ScopedParams& operator=(const ScopedParams&) = delete;

private:
    static std::string FilePath() { return CUtil::AppDataPath() + "/setting.txt"; }

    bool fileExisted = false;
    std::string fileBytes;
    std::string saved;
    std::string logDir, eventDir, dataDir;
    int dacMax, dacMin, detectedPolarity;
};

}  // namespace testsupport
