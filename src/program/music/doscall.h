#pragma once

#include <cstdint>
#include <string>

// The DOSCALL module: DOS file and memory services through the register
// gate. Each service fills its own packs afresh on every call. Names are
// passed by reference: the service appends a character of code 0 to them.

std::uint16_t dos_open_for_reading(std::string& name);
std::uint16_t dos_read_into(std::uint16_t& handle, std::uint16_t& segment, std::uint16_t& offset, std::int32_t& count);
void dos_close_file(std::uint16_t& handle);
std::uint16_t dos_create_file(std::string& name);
std::uint16_t dos_write_from(std::uint16_t& handle, std::uint16_t& segment, std::uint16_t& offset, std::int32_t& count);
std::uint16_t dos_find_first(std::string& pattern);
std::uint16_t dos_allocate_block(std::uint16_t& paragraphs);
void dos_free_block(std::uint16_t& segment);
