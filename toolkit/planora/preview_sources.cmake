# The preview sources that build both Planora and Glimpet (one list, read
# by both folders).
set(preview_source_dir ${CMAKE_CURRENT_LIST_DIR})
set(preview_shared_sources
  ${preview_source_dir}/preview_window.cpp
  ${preview_source_dir}/preview_model.cpp
  ${preview_source_dir}/preview_guides.cpp
  ${preview_source_dir}/preview_frames.cpp
  ${preview_source_dir}/preview_bitmaps.cpp
  ${preview_source_dir}/preview_paint.cpp)
