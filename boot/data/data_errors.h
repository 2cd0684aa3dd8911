/*
 * Declares four error types, each with a .NET class name and a default message for throws that
 * give none of their own.
 */
#pragma once
// Error classes of the data helpers beside the engine's own ones.

#include "platform/engine/base/errors.h"

namespace boot {

ENGINE_DECLARE_ERROR(InvalidDataError, engine::Exception, "System.IO.InvalidDataException",
                     "Found invalid data while decoding.");
// This type and DirectoryNotFoundError sit on engine::IOError, the other two on engine::Exception,
// so they need handlers of their own.
ENGINE_DECLARE_ERROR(FileNotFoundError, engine::IOError, "System.IO.FileNotFoundException",
                     "Unable to find the specified file.");
ENGINE_DECLARE_ERROR(DirectoryNotFoundError, engine::IOError, "System.IO.DirectoryNotFoundException",
                     "Attempted to access a path that is not on the disk.");
ENGINE_DECLARE_ERROR(UnauthorizedAccessError, engine::Exception, "System.UnauthorizedAccessException",
                     "Attempted to perform an unauthorized operation.");

}  // namespace boot
