// Compiles the precompiled headers of one kind of target (cmake/Pch.cmake).
