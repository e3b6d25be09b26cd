# find_package(CLI11) in the Windows build: the target that cmake/Windows.cmake made.
set(CLI11_FOUND TRUE)
