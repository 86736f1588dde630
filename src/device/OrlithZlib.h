// The zlib inflater the picture readers share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// One zlib stream being inflated; raises "Zlib Error" when zlib cannot be set up.
class TOrlithInflater {
public:
  TOrlithInflater();
  ~TOrlithInflater();
  TOrlithInflater(const TOrlithInflater&) = delete;
  TOrlithInflater& operator=(const TOrlithInflater&) = delete;

  // The inflater reads from this block until it is used up; the caller keeps
  // it alive meanwhile.
  void SetInput(const uint8_t* data, size_t size);
  size_t InputLeft() const;
  // Inflates into output (at most size bytes) and returns zlib's result code;
  // written receives the number of bytes produced.
  int Inflate(uint8_t* output, size_t size, size_t& written, bool finish);

private:
  struct TState;
  std::unique_ptr<TState> m_state;
};
