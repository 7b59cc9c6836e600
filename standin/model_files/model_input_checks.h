// What is wrong with a model file that Assimp's reader of its format
// would not see, or would hang on; empty when the checks find nothing.
// `extension` is lower case, without its dot.
#pragma once

#include <string>

std::string model_input_fault(const std::string &path, const std::string &extension);
