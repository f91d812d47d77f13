// A local OAuth 2 issuer for the session tests. Usage: node provider.mjs <folder holding node_modules>
// Listens on 127.0.0.1 at a port the system picks and prints that port as its first line; runs until
// the test stops it by its process id.
import http from 'node:http';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const modules = path.join(process.argv[2] ?? '.', 'node_modules');
const { default: Provider, errors } = await import(
  pathToFileURL(path.join(modules, 'oidc-provider', 'lib', 'index.js')).href);

const server = http.createServer();
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const { port } = server.address();
// The issuer the program is configured with: no trailing "/".
const issuer = `http://127.0.0.1:${port}`;
const resource = `${issuer}/v1/storefront`;

const provider = new Provider(issuer, {
  clients: [{
    client_id: 'tavix',
    application_type: 'native',
    token_endpoint_auth_method: 'none',
    // Any loopback port passes for a native client.
    redirect_uris: ['http://127.0.0.1/callback'],
    grant_types: ['authorization_code', 'refresh_token'],
    response_types: ['code'],
  }],
  routes: {
    authorization: '/oauth/authorize',
    token: '/oauth/token',
    revocation: '/oauth/revoke',
    jwks: '/oauth/jwks',
    userinfo: '/oauth/userinfo',
    end_session: '/oauth/end_session',
  },
  scopes: ['offline_access'],
  pkce: { required: () => true },
  features: {
    devInteractions: { enabled: true },
    revocation: { enabled: true },
    resourceIndicators: {
      enabled: true,
      defaultResource: () => resource,
      useGrantedResource: () => true,
      getResourceServerInfo: (_ctx, indicator) => {
        if (indicator !== resource) throw new errors.InvalidTarget();
        return { scope: 'app:storefront', audience: resource, accessTokenFormat: 'opaque' };
      },
    },
  },
  // The program asks without prompt=consent, which would otherwise drop offline_access.
  issueRefreshToken: async (_ctx, client) => client.grantTypeAllowed('refresh_token'),
  rotateRefreshToken: true,
  cookies: { keys: ['a test key, not a secret'] },
  ttl: {
    AccessToken: 3600, AuthorizationCode: 60, Grant: 86400, IdToken: 3600, Interaction: 3600,
    RefreshToken: 86400, Session: 86400,
  },
});
provider.on('server_error', (_ctx, error) => console.error(error));
server.on('request', provider.callback());
console.log(port);
