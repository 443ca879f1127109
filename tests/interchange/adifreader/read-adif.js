// SPDX-License-Identifier: GPL-3.0-or-later
// Reads an .adi file with an ADIF parser that is not this program's and
// prints what it found, header and records, as JSON.
'use strict';
const fs = require('fs');
const { AdifParser } = require('adif-parser-ts');

const text = fs.readFileSync(process.argv[2], 'utf8');
process.stdout.write(JSON.stringify(AdifParser.parseAdi(text)));
