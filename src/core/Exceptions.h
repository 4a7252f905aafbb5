#pragma once

#include <stdexcept>
#include <string>

// The engine's exceptions. They are raised only by the stream, file,
// conversion and zlib layers, by the stream opener for a resource found
// nowhere, by surface creation, for a program that uses a unit it did not
// start (see core/Units.h), and for a failure the game cannot go on after
// (EFatalError); everything else logs and returns a neutral result.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
};

class EStreamError : public Exception {
    using Exception::Exception;
};

class EFOpenError : public EStreamError {
    using EStreamError::EStreamError;
};

class EFCreateError : public EStreamError {
    using EStreamError::EStreamError;
};

class EReadError : public EStreamError {
    using EStreamError::EStreamError;
};

class EWriteError : public EStreamError {
    using EStreamError::EStreamError;
};

// A text that is not a number of the expected form.
class EConvertError : public Exception {
    using Exception::Exception;
};

// zlib reported an error while packing or unpacking.
class EZlibError : public Exception {
    using Exception::Exception;
};

// A resource name found in no cache, directory or volume.
class EOpenStreamError : public Exception {
    using Exception::Exception;
};

// SDL could not create a surface.
class ESurfaceError : public Exception {
    using Exception::Exception;
};

// A unit's service was used before the unit started or after it stopped:
// the program's unit list lacks the unit (see StartedService in core/Units.h).
class EUnitNotStarted : public Exception {
    using Exception::Exception;
};

// A unit or subsystem name that the unit table does not have.
class EUnknownUnit : public Exception {
    using Exception::Exception;
};

// A failure the game cannot go on after: no display, no game data, a
// rejected setup command. The reason is already in the log (the error line
// of the code that raises it, with the same text); the program's handler
// writes it on standard error and ends the program with exit code 1.
class EFatalError : public Exception {
    using Exception::Exception;
};
