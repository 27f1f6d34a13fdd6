#pragma once
// The temporary folder of one test process. The test mains make it at their start and
// point TMPDIR at it, so that every temporary file the tests, their fixtures and the
// programs they start make (QTemporaryDir, mkdtemp under the temporary folder) goes
// with it when the process ends: also when a fixture that lives for the process is
// never deleted, or the process ends by std::_Exit. Its name is short ("ct-XXXXXX"),
// but a folder in it that holds a local socket (at most 107 bytes of path) keeps its
// own name short too.

namespace testsupport {

// Makes the folder under the temporary folder TMPDIR names (else /tmp), points TMPDIR
// at it and has it removed when the process exits normally, after the destructors of
// the statics made after this call. Without the folder, TMPDIR stays as it was.
void useProcessTempFolder();

// Removes the folder and what it holds now: for a main that ends by std::_Exit.
void removeProcessTempFolder();

}  // namespace testsupport
