# Run after the page is linked (cmake -DDIR=... -DTEMPLATE=... -P): writes
# DIR/build.json, the build's identity and the sizes of the files the page
# loads with a progress bar, and DIR/service-worker.js from TEMPLATE with the
# identity in it, so that a browser sees a new build as a new worker, which
# keeps the new build's files as a whole in a cache of its own.
set(loaded verlet-demo.wasm verlet-demo.js verlet-demo.data)
set(hashed ${loaded} index.html page.js page.css manifest.webmanifest)
set(hashes "")
foreach(file IN LISTS hashed)
    file(MD5 ${DIR}/${file} hash)
    string(APPEND hashes "${hash}")
endforeach()
file(READ ${TEMPLATE} worker)
string(MD5 id "${hashes}${worker}")
set(sizes "")
foreach(file IN LISTS loaded)
    file(SIZE ${DIR}/${file} size)
    list(APPEND sizes "\"${file}\": ${size}")
endforeach()
list(JOIN sizes ", " sizes)
file(WRITE ${DIR}/build.json "{ \"build\": \"${id}\", \"sizes\": { ${sizes} } }\n")
string(REPLACE "@BUILD@" "${id}" worker "${worker}")
file(WRITE ${DIR}/service-worker.js "${worker}")
