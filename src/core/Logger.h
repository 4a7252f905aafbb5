#pragma once

#include <memory>
#include <string>

#include "core/Object.h"
#include "core/StringList.h"
#include "core/Streams.h"
#include "core/Units.h"

// The run's text log. Every line carries a source tag whose brackets tell
// the kind: (status) [warning] {error} <debug>. Lines reach the file at once.
class TLogger : public TObject {
public:
    // fileName "" picks the option "mainlog", else <program dir><program name up to its first ".">.log;
    // the option "safelog" forces <program dir>run.log. See the options in ParametersUnit.
    TLogger(const std::string& fileName, bool append);
    ~TLogger() override;

    bool Active = false;
    bool EchoToConsole = false;
    std::unique_ptr<TStringList> SourceFilter;

    void SetLevels(const std::string& mask);
    void Status(const std::string& text, const std::string& source);
    void Warning(const std::string& text, const std::string& source);
    void Error(const std::string& text, const std::string& source);
    void Debug(const std::string& text, const std::string& source);
    void Trace(const std::string& text);
    void Headline(const std::string& text, const std::string& source);
    void WriteLine(const std::string& text);

    bool IsSourceEnabled(const std::string& source) const;
    static bool MatchPattern(const std::string& pattern, const std::string& text);

    const std::string& FileName() const { return LogFileName; }
    const std::string& ProgramName() const { return ProgName; }
    const std::string& ProgramDirectory() const { return ProgDir; }

private:
    void Put(const std::string& line);

    std::unique_ptr<TFileStream> File;
    std::string ProgName;
    std::string ProgDir;
    std::string LogFileName;
    bool ErrorsOn = false;
    bool WarningsOn = false;
    bool StatusOn = false;
    bool DebugOn = false;
};

extern std::unique_ptr<TLogger> Logger;

// The same lines through the global logger; nothing happens while there is
// none (before the logger unit starts, after it stops, in tools without one).
void LogStatus(const std::string& text, const std::string& source);
void LogWarning(const std::string& text, const std::string& source);
void LogError(const std::string& text, const std::string& source);
void LogDebug(const std::string& text, const std::string& source);
void LogTrace(const std::string& text);
// True when a logger exists, so callers can skip building costly debug text.
inline bool LoggerActive() { return Logger && Logger->Active; }

extern const TUnitInfo LoggerInfo;
