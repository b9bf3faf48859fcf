#!/usr/bin/env node
// Validates glTF 2.0 files with the Khronos validator and checks what it leaves out: that every
// animation channel's target, including a KHR_animation_pointer pointer, names an object that exists.
// Usage: node validate-gltf.mjs FILE...   Exit 0 when every file is clean, 1 otherwise, 2 on misuse.
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const validator = require('gltf-validator');

function readJson(bytes) {
  // A .glb keeps its JSON in the first chunk, after the 12-byte header and the 8-byte chunk header.
  if (bytes.length >= 20 && bytes.readUInt32LE(0) === 0x46546c67) {
    const length = bytes.readUInt32LE(12);
    return JSON.parse(bytes.subarray(20, 20 + length).toString('utf8'));
  }
  return JSON.parse(bytes.toString('utf8'));
}

function resolvePointer(doc, pointer) {
  if (typeof pointer !== 'string' || !pointer.startsWith('/')) return false;
  let value = doc;
  for (const raw of pointer.slice(1).split('/')) {
    const key = raw.replace(/~1/g, '/').replace(/~0/g, '~');
    if (value === null || typeof value !== 'object' || !(key in value)) {
      // The last segment may name a property that glTF defaults (translation, rotation, yfov...).
      return value !== null && typeof value === 'object' && raw === pointer.split('/').pop();
    }
    value = value[key];
  }
  return true;
}

function pointerProblems(doc) {
  const problems = [];
  (doc.animations ?? []).forEach((animation, a) => {
    (animation.channels ?? []).forEach((channel, c) => {
      const where = `animations[${a}].channels[${c}]`;
      const target = channel.target ?? {};
      const ext = target.extensions?.KHR_animation_pointer;
      if (ext !== undefined) {
        if (!resolvePointer(doc, ext.pointer)) problems.push(`${where}: pointer ${ext.pointer} names nothing`);
      } else if (target.node === undefined || !(doc.nodes ?? [])[target.node]) {
        problems.push(`${where}: target node ${target.node} does not exist`);
      }
      if (!(animation.samplers ?? [])[channel.sampler]) problems.push(`${where}: sampler ${channel.sampler} does not exist`);
    });
  });
  return problems;
}

async function validate(file) {
  const bytes = fs.readFileSync(file);
  const folder = path.dirname(path.resolve(file));
  const report = await validator.validateBytes(new Uint8Array(bytes), {
    uri: path.basename(file),
    maxIssues: 50,
    externalResourceFunction: (uri) => new Promise((resolve, reject) => {
      fs.readFile(path.resolve(folder, decodeURIComponent(uri)), (err, data) => (err ? reject(err.toString()) : resolve(new Uint8Array(data))));
    }),
  });
  const errors = report.issues.messages.filter((m) => m.severity === 0).map((m) => `${m.code} ${m.pointer ?? ''}: ${m.message}`);
  const extra = pointerProblems(readJson(bytes));
  for (const line of [...errors, ...extra]) console.log(`${file}: ${line}`);
  return errors.length + extra.length === 0;
}

const files = process.argv.slice(2);
if (files.length === 0) {
  console.error('usage: validate-gltf.mjs FILE...');
  process.exit(2);
}
let clean = true;
for (const file of files) {
  try {
    if (!(await validate(file))) clean = false;
  } catch (error) {
    console.log(`${file}: cannot validate: ${error}`);
    clean = false;
  }
}
process.exit(clean ? 0 : 1);
