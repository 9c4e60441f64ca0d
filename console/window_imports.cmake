# What the window module takes from the program that opens it: every symbol it leaves
# undefined but SDL's. Written as a linker script (EXTERN pulls each into the program from
# the static libraries) and a dynamic list (the program exports each to the module); files
# are rewritten only when their contents change.
#   cmake -DNM=nm -DMODULE=window.so -DOUT=prefix -P window_imports.cmake
execute_process(COMMAND ${NM} -D --undefined-only ${MODULE} OUTPUT_VARIABLE listing
                COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE "\n" ";" lines "${listing}")
set(names "")
foreach(line IN LISTS lines)
  # "                 U name@VERSION"; weak references (w, v) may stay undefined.
  if(line MATCHES "^ *U ([^@ ]+)")
    set(name ${CMAKE_MATCH_1})
    if(NOT name MATCHES "^SDL_")
      list(APPEND names ${name})
    endif()
  endif()
endforeach()
list(REMOVE_DUPLICATES names)
list(SORT names)
list(JOIN names " " joined)
list(JOIN names ";\n  " listed)
file(WRITE ${OUT}.ld.new "EXTERN(${joined})\n")
file(WRITE ${OUT}.list.new "{\n  ${listed};\n};\n")
foreach(kind ld list)
  file(COPY_FILE ${OUT}.${kind}.new ${OUT}.${kind} ONLY_IF_DIFFERENT)
  file(REMOVE ${OUT}.${kind}.new)
endforeach()
