// What a front end gives a programming or verify run besides the module: the user's choices.
#pragma once

namespace nalvik {

struct TRunOptions {
    // The protected ranges (the module's input/output configuration) take the image's bytes
    // too: "factory outputs" in the warning dialog. Otherwise the module keeps its own.
    bool FactoryOutputs = false;
};

}  // namespace nalvik
