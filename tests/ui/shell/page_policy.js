// The main page and the manual run only the application's own code: their own policy refuses
// eval, and scripts and images from anywhere else (a loopback address that nothing serves).
const probe = `
  const refused = [];  // before the listener below: eval's own violations are not counted
  for (const [what, run] of [['eval', () => eval('1 + 1')], ['Function', () => new Function('return 1')()]]) {
    try { run(); refused.push(what + ' ran'); } catch (error) { refused.push(what + ' ' + error.name); }
  }
  const violations = [];
  document.addEventListener('securitypolicyviolation', (event) => {
    if (event.blockedURI.startsWith('http://127.0.0.1:9/')) violations.push(event.effectiveDirective);
  });
  const image = document.createElement('img');
  image.src = 'http://127.0.0.1:9/remote.png';
  document.body.appendChild(image);
  const script = document.createElement('script');
  script.src = 'http://127.0.0.1:9/remote.js';
  document.body.appendChild(script);
  await ui.waitFor(() => violations.length >= 2);
  image.remove();
  script.remove();
  return refused.concat(violations.sort());
`;
const run = (label) => ui.eval(label, probe);
const main = await run('main');
await ui.menu('help');
await ui.waitFor(async () => (await ui.windows()).some((w) => w.label === 'helpwin'));
await ui.waitFor(() => ui.eval('helpwin', 'return document.readyState === "complete" && typeof renderMathInElement === "function";'));
const help = await run('helpwin');
return { main, help };
