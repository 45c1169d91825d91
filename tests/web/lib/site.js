// A web build's folder served on 127.0.0.1 at a port the system picks, by Python's own server,
// for one test file. The build folder comes from MUSICBOX_WEB_BUILD (tools/test-web sets it).
import {spawn} from 'node:child_process';
import {existsSync} from 'node:fs';
import path from 'node:path';

export function buildFolder() {
  const folder = process.env.MUSICBOX_WEB_BUILD;
  if (!folder) throw new Error('MUSICBOX_WEB_BUILD names no web build folder (tools/test-web DIR sets it)');
  if (!existsSync(path.join(folder, 'index.html')))
    throw new Error(`${folder} holds no web build (no index.html): run tools/build-web ${folder}`);
  return path.resolve(folder);
}

// Serves `folder`; resolves to {url, stop()} once the server listens.
export function serve(folder) {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', ['-u', '-m', 'http.server', '--bind', '127.0.0.1',
                                     '--directory', folder, '0'],
                         {stdio: ['ignore', 'pipe', 'pipe']});
    let said = '';
    const stop = () => new Promise((done) => {
      if (server.exitCode !== null || server.signalCode !== null) return done();
      server.once('exit', () => done());
      server.kill();
    });
    server.on('error', reject);
    server.on('exit', (code) => reject(new Error(`python3 -m http.server stopped (${code}): ${said}`)));
    const listen = (chunk) => {
      said += chunk;
      const port = /port (\d+)/.exec(said);
      if (port) resolve({url: `http://127.0.0.1:${port[1]}/`, stop});
    };
    server.stdout.on('data', listen);
    server.stderr.on('data', listen);
  });
}
