#pragma once
// A headless engine with scripted input and captured log lines, for tests that run frames.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"

class EngineTest : public ::testing::Test {
 protected:
  EngineTest() { engine.SetInputBackend(&input); }

  // Makes a root node carrying one component of type T and returns the component.
  template <class T>
  T& Spawn(std::string name = "node") {
    return *engine.CreateNode(std::move(name)).AddComponent<T>();
  }

  Platform::ScopedLogCapture log;
  Platform::Engine engine;
  Platform::ScriptedInput input;
};
