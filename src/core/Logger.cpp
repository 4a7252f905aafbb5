/*
 * TLogger picks and opens its file at construction from the global command-line options. Each
 * level method then checks Active, its level flag and, except for errors, the source filter before
 * Put appends the line with CRLF and Echo may copy it to standard output. InitLogger and
 * DoneLogger create and destroy the global Logger around start and end lines, and the free Log
 * functions forward only while it exists.
 */
#include "core/Logger.h"

#include <cstdio>

#include "core/ParametersUnit.h"
#include "core/SysUtils.h"

std::unique_ptr<TLogger> Logger;

TLogger::TLogger(const std::string& fileName, bool append) {
    EchoToConsole = false;
    // Parameters is null when its unit has not started; the program name and directory are then
    // empty.
    std::string self = Parameters ? Parameters->Get(0) : std::string();
    ProgName = ExtractFileName(self);
    ProgDir = ExtractFilePath(self);
    if (Parameters) {
        // These options are removed as they are found, so later readers of the command line no
        // longer see them; with nolog the file, the levels and SourceFilter are never set.
        if (Parameters->FindOption("nolog", true) >= 0) {
            Active = false;
            return;
        }
        if (Parameters->FindOption("waitlog", true) >= 0) Sleep(1000);
        if (Parameters->FindOption("appendlog", true) >= 0) append = true;
    }
    std::string name = fileName;
    if (name.empty()) {
        if (Parameters) Parameters->GetOptionValue("mainlog", false, name);
        // The program name up to its first dot: "game.bin" and "game" both give "game.log" in the
        // program directory.
        if (name.empty()) name = ProgDir + ProgName.substr(0, ProgName.find('.')) + ".log";
    }
    // safelog wins over any given or chosen name.
    if (Parameters && Parameters->FindOption("safelog", false) >= 0) name = ProgDir + "run.log";
    LogFileName = name;
    try {
        // The Create stream is destroyed at once and is made only when not appending or when the
        // file is missing; the OpenWrite stream then seeks to the end so new lines follow what is
        // there.
        if (!append || !FileExists(name)) TFileStream(name, TFileMode::Create);
        File = std::make_unique<TFileStream>(name, TFileMode::OpenWrite);
        File->Seek(0, TSeekOrigin::End);
    } catch (const std::exception&) {
        File.reset();
        Active = false;
        return;
    }
    SetLevels("SWED");
    Active = true;
    SourceFilter = std::make_unique<TStringList>();
}

TLogger::~TLogger() {
    SourceFilter.reset();
    File.reset();
}

void TLogger::SetLevels(const std::string& mask) {
    // Letters count in any case and others are ignored: "we" turns on warnings and errors and
    // turns off status and debug.
    std::string m = UpperCase(mask);
    StatusOn = m.find('S') != std::string::npos;
    WarningsOn = m.find('W') != std::string::npos;
    ErrorsOn = m.find('E') != std::string::npos;
    DebugOn = m.find('D') != std::string::npos;
}

void TLogger::Put(const std::string& line) {
    std::string out = line + "\r\n";
    File->Write(out.data(), static_cast<int64_t>(out.size()));
}

namespace {

void Echo(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace

void TLogger::Status(const std::string& text, const std::string& source) {
    if (!Active || !StatusOn || !IsSourceEnabled(source)) return;
    Put("(" + source + ") " + text);
    if (EchoToConsole) Echo(text);
}

void TLogger::Warning(const std::string& text, const std::string& source) {
    if (!Active || !WarningsOn || !IsSourceEnabled(source)) return;
    Put("[" + source + "] " + text);
    if (EchoToConsole) Echo("Warning: " + text);
}

void TLogger::Error(const std::string& text, const std::string& source) {
    // Errors skip the source filter, so they are written for every source.
    if (!Active || !ErrorsOn) return;
    Put("{" + source + "} " + text);
    if (EchoToConsole) Echo("Error: " + text);
}

void TLogger::Debug(const std::string& text, const std::string& source) {
    if (!Active || !DebugOn || !IsSourceEnabled(source)) return;
    Put("<" + source + "> " + text);
    if (EchoToConsole) Echo(text);
}

void TLogger::Trace(const std::string& text) {
    if (!Active) return;
    Put("< Trace > " + text);
    if (EchoToConsole) Echo("<T> " + text);
}

void TLogger::Headline(const std::string& text, const std::string& source) {
    if (!Active) return;
    std::string middle = "<" + source + "> " + text;
    // The rules match the middle line in length: "<ui> ok" gets seven dashes.
    std::string rule(middle.size(), '-');
    Put(rule);
    Put(middle);
    Put(rule);
}

void TLogger::WriteLine(const std::string& text) {
    if (!Active) return;
    Put(text);
    if (EchoToConsole) Echo(text);
}

bool TLogger::IsSourceEnabled(const std::string& source) const {
    // A source passes when some plain entry matches it and no "-" entry does, whatever their
    // order: with {"*", "-NET*"}, "net.io" is dropped and "ui" kept.
    if (!SourceFilter || SourceFilter->Empty()) return true;
    bool included = false;
    for (int32_t i = 0; i < SourceFilter->Count() && !included; ++i) {
        const std::string& entry = SourceFilter->Strings(i);
        if (!entry.empty() && entry[0] != '-' && MatchPattern(entry, source)) included = true;
    }
    if (!included) return false;
    for (int32_t i = 0; i < SourceFilter->Count(); ++i) {
        const std::string& entry = SourceFilter->Strings(i);
        if (!entry.empty() && entry[0] == '-' && MatchPattern(entry.substr(1), source)) return false;
    }
    return true;
}

bool TLogger::MatchPattern(const std::string& pattern, const std::string& text) {
    if (pattern == "*") return true;
    std::string p = UpperCase(pattern), t = UpperCase(text);
    // Case-insensitive; the text must be at least as long as the whole pattern, so "AB*" matches
    // "abc" but not "ab".
    if (!p.empty() && p.front() == '*' && t.size() >= p.size()) {
        std::string rest = p.substr(1);
        if (t.compare(t.size() - rest.size(), rest.size(), rest) == 0) return true;
    }
    if (!p.empty() && p.back() == '*' && t.size() >= p.size()) {
        std::string head = p.substr(0, p.size() - 1);
        if (t.compare(0, head.size(), head) == 0) return true;
    }
    return p == t;
}

namespace {

void InitLogger() {
    Logger = std::make_unique<TLogger>("", false);
    Logger->Status("Starting Application. " + DateString() + " " + TimeString(), "..system..");
    Logger->Status("(Status) [Warning] {Error} <Debug>", "..system..");
}

void DoneLogger() {
    if (Logger) Logger->Status("Terminating Application. " + DateString() + " " + TimeString(), "..system..");
    Logger.reset();
}

}  // namespace

const TUnitInfo LoggerInfo = {"Logger", "1.13a", InitLogger, DoneLogger};

void LogStatus(const std::string& text, const std::string& source) {
    if (Logger) Logger->Status(text, source);
}

void LogWarning(const std::string& text, const std::string& source) {
    if (Logger) Logger->Warning(text, source);
}

void LogError(const std::string& text, const std::string& source) {
    if (Logger) Logger->Error(text, source);
}

void LogDebug(const std::string& text, const std::string& source) {
    if (Logger) Logger->Debug(text, source);
}

void LogTrace(const std::string& text) {
    if (Logger) Logger->Trace(text);
}
