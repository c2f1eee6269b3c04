// The reference the payload benchmark compares itself with: the same codec (raw DEFLATE at
// level 6, base64url without padding, "1." prefix) in a plain scripting runtime. Reads the
// view's JSON text from the first argument, prints encode and decode times per call in µs.
'use strict';
const zlib = require('zlib');

const text = process.argv[2];
const encode = (s) => '1.' + zlib.deflateRawSync(Buffer.from(s, 'utf8'), { level: 6 }).toString('base64url');
const decode = (p) => JSON.parse(zlib.inflateRawSync(Buffer.from(p.slice(2), 'base64url')).toString('utf8'));

function perCall(fn, arg) {
  for (let i = 0; i < 2000; i++) fn(arg);  // warm up
  const rounds = 20000;
  const start = process.hrtime.bigint();
  for (let i = 0; i < rounds; i++) fn(arg);
  return Number(process.hrtime.bigint() - start) / rounds / 1000;
}

const payload = encode(text);
console.log(`reference_encode_us=${perCall((s) => encode(JSON.stringify(JSON.parse(s))), text).toFixed(2)}`);
console.log(`reference_decode_us=${perCall(decode, payload).toFixed(2)}`);
